// The editor page in the real window: the start page, the title and its unsaved mark, the Home question,
// the zoom text with Ctrl+wheel and "Centralizar", no frame drawn while nothing changes, Delete in the title,
// one level poll after leaving and re-entering, and a
// circuit opened and saved again through the real file dialogs.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, beforeEach, test } from 'node:test';
import { promisify } from 'node:util';

import { Key } from 'selenium-webdriver';

import { METHOD, READ_METHODS, TAP_CALLS, chooseInDialog, editor, startSession, waitFor, x11 } from '../harness/index.mjs';

const xdotool = (...args) => promisify(execFile)('xdotool', args, { timeout: 10000 });

let session;
let driver;
let page;
before(async () => {
  session = await startSession();
  driver = session.driver;
  page = editor(driver);
});
after(async () => {
  await session?.stop();
});
// Every test starts on the start page.
beforeEach(async () => {
  if (await exists('.circuit')) await page.leaveEditor();
});

const text = (selector) => driver.executeScript(`return document.querySelector(arguments[0])?.textContent.trim() ?? null`, selector);
const exists = (selector) => driver.executeScript(`return document.querySelector(arguments[0]) !== null`, selector);
const titleValue = () => driver.executeScript(`return document.querySelector('.title-input').value`);
// The zoom text is drawn on the canvas: read it from the rendering application's stage.
const zoomText = () =>
  driver.executeScript(`const app = window.__PIXI_APP__;
    if (!app || !app.stage) return null;
    const label = app.stage.getChildByLabel('zoomIndicator');
    return label ? label.text : null;`);

// Counts the frames that the canvas draws during the given time.
async function framesDuring(ms) {
  return driver.executeAsyncScript(
    `const [ms, done] = arguments;
     const renderer = window.__PIXI_APP__.renderer;
     let count = 0;
     const render = renderer.render;
     renderer.render = function (...args) { count++; return render.apply(this, args); };
     setTimeout(() => { delete renderer.render; done(count); }, ms);`,
    ms,
  );
}

async function enterNewCircuit() {
  await page.clickButton('Novo Circuito');
  await waitFor(() => zoomText(), { what: 'the editor canvas' });
}

// Counts the read calls that reach the back end during the given time, at the page's message handler
// (the call function itself cannot be replaced).
async function readCallsDuring(ms) {
  return driver.executeAsyncScript(
    `${TAP_CALLS}
     const [methods, ms, done] = arguments;
     let count = 0;
     const untap = tapCalls({ call: (index) => { if (methods.includes(index)) count++; } });
     setTimeout(() => { untap(); done(count); }, ms);`,
    READ_METHODS,
    ms,
  );
}

test('the start page shows the logo and its two buttons', { timeout: 30000 }, async () => {
  await waitFor(() => exists('.home-container'), { what: 'the start page' });
  const logo = await driver.executeScript(`const img = document.querySelector('.home-container > img');
    return img && { alt: img.alt, width: img.width, loaded: img.complete && img.naturalWidth };`);
  assert.deepEqual(logo, { alt: 'Zintorel', width: 400, loaded: 968 });
  const captions = await driver.executeScript(`return [...document.querySelectorAll('.btn-file')].map((b) => b.textContent.trim())`);
  assert.deepEqual(captions, ['Novo Circuito', 'Abrir Circuito']);
});

test('a new circuit is "Meu circuito" without "*"; a changed title gets "*" and keeps it', { timeout: 60000 }, async () => {
  await enterNewCircuit();
  assert.equal(await titleValue(), 'Meu circuito');
  assert.equal(await text('.title-box'), '');
  const home = await driver.executeScript(`const img = document.querySelector('.btn-logo img');
    return img && { alt: img.alt, loaded: img.complete && img.naturalWidth };`);
  assert.deepEqual(home, { alt: 'Home', loaded: 968 });
  const input = await driver.findElement({ css: '.title-input' });
  await input.sendKeys('!');
  await waitFor(async () => (await text('.title-box')) === '*', { what: 'the unsaved mark' });
  await input.sendKeys(Key.BACK_SPACE);
  assert.equal(await titleValue(), 'Meu circuito');
  assert.equal(await text('.title-box'), '*');
});

test('the Home question: cancelled keeps the editor, accepted shows the start page', { timeout: 60000 }, async () => {
  await enterNewCircuit();
  await (await page.homeQuestion()).dismiss();
  assert.equal(await exists('.circuit'), true);
  assert.equal(await exists('.home-container'), false);
  await page.leaveEditor();
  assert.equal(await exists('.circuit'), false);
});

test('the zoom text reads "100%", follows Ctrl+wheel, and "Centralizar" brings it back', { timeout: 60000 }, async () => {
  await enterNewCircuit();
  assert.equal(await zoomText(), '100%');
  // A real wheel turn away from the user with Ctrl held, through the display.
  const window = await x11.waitForWindow('^Zintorel$');
  await xdotool('windowactivate', '--sync', window);
  await xdotool('mousemove', '--window', window, '600', '400');
  await xdotool('keydown', 'ctrl');
  await xdotool('click', '--repeat', '3', '--delay', '50', '4');
  await xdotool('keyup', 'ctrl');
  const zoomed = await waitFor(
    async () => {
      const shown = await zoomText();
      return shown !== '100%' ? shown : null;
    },
    { what: 'a changed zoom text' },
  );
  assert.match(zoomed, /^\d+%$/);
  // Ctrl+wheel zooms the canvas, never the page itself.
  assert.equal(await driver.executeScript('return window.visualViewport ? window.visualViewport.scale : 1'), 1);

  const height = await driver.executeScript('return window.innerHeight');
  await page.clickAt({ x: 175, y: height - 45 });
  await waitFor(async () => (await zoomText()) === '100%', { what: 'the zoom text back at 100%' });
});

test('an idle editor draws no frame, and a change of the view is drawn at once', { timeout: 60000 }, async () => {
  await enterNewCircuit();
  await page.drawWire({ x: 600, y: 500 }, { x: 800, y: 560 });
  await waitFor(async () => (await framesDuring(300)) === 0, { what: 'the canvas at rest' });
  assert.equal(await framesDuring(1000), 0, 'nothing drawn while nothing changes, the level poll running');

  const zoomed = framesDuring(1000);
  await driver.executeScript(`const canvas = window.__PIXI_APP__.canvas;
    canvas.dispatchEvent(new WheelEvent('wheel', { deltaY: -50, clientX: 600, clientY: 400, ctrlKey: true, bubbles: true, cancelable: true }));`);
  assert.ok((await zoomed) >= 1, 'the zoom is drawn');
  assert.equal(await zoomText(), '150%');
  await waitFor(async () => (await framesDuring(300)) === 0, { what: 'the canvas at rest again' });
});

test('Delete released in the title edits the title only; elsewhere it deletes the selection', { timeout: 60000 }, async () => {
  await enterNewCircuit();
  const gate = await page.dropPart('Not', 700, 400);
  const body = await page.terminalAt(gate, 40, 40);
  await page.clickAt(body);
  const input = await driver.findElement({ css: '.title-input' });
  await input.click();
  await input.sendKeys(Key.HOME, Key.DELETE);
  await waitFor(async () => (await titleValue()) === 'eu circuito', { what: 'the edited title' });
  assert.equal(await page.scene('return scene.placed.length'), 1, 'the selected gate stays');

  await page.clickAt(body);
  await driver.actions().keyDown(Key.DELETE).keyUp(Key.DELETE).perform();
  await waitFor(() => page.scene('return scene.placed.length === 0'), { what: 'the deleted gate' });
  assert.equal(await titleValue(), 'eu circuito');
});

test('after leaving and re-entering the editor exactly one level poll runs', { timeout: 60000 }, async () => {
  await enterNewCircuit();
  await page.drawWire({ x: 600, y: 500 }, { x: 800, y: 560 });
  await waitFor(async () => (await readCallsDuring(300)) > 0, { what: 'the first poll of the drawn wire' });
  await page.leaveEditor();
  assert.equal(await readCallsDuring(500), 0, 'the start page polls nothing');

  await enterNewCircuit();
  await page.drawWire({ x: 600, y: 500 }, { x: 800, y: 560 });
  await waitFor(async () => (await readCallsDuring(300)) > 0, { what: 'the poll of the new wire' });
  // One polled wire at one read every 100 ms: about 20 in two seconds; the old canvas would double it.
  const reads = await readCallsDuring(2000);
  assert.ok(reads >= 12 && reads <= 26, `${reads} read calls in 2 s`);
});

const KINDS = ['NOT', 'AND', 'OR', 'NAND', 'NOR', 'XOR', 'SOURCE', 'EXTERNAL_SOURCE', 'CLOCK_SOURCE', 'OUTPUT', 'EXTERNAL_OUTPUT'];
const ALL_KINDS = {
  circuit_name: 'Todos os tipos',
  nodes: [
    {
      id: '1767225600000--0',
      points: [
        { x: 300, y: 640 },
        { x: 400, y: 120 },
      ],
    },
    {
      id: '1767225600000--1',
      points: [
        { x: 300, y: 40 },
        { x: 600, y: 940 },
      ],
    },
    {
      id: '1767225600000--2',
      points: [
        { x: 900, y: 100 },
        { x: 1000, y: 100 },
      ],
    },
    {
      id: '1767225600000--3',
      points: [
        { x: 900, y: 200 },
        { x: 1000, y: 200.5 },
      ],
    },
    {
      id: '1767225600000--4',
      points: [
        { x: 900, y: 300 },
        { x: 1000, y: 300 },
      ],
    },
  ],
  components: KINDS.map((type, i) => ({ id: `1767225600001--${i}`, type, position: { x: i % 2 === 0 ? 300 : 600, y: i * 100 - 0.25 } })),
  connections: [
    { node: '1767225600000--0', component: '1767225600001--6', type: 'OUTPUT', index: 0 },
    { node: '1767225600000--0', component: '1767225600001--1', type: 'INPUT', index: 1 },
    { node: '1767225600000--1', component: '1767225600001--0', type: 'OUTPUT', index: 0 },
    { node: '1767225600000--1', component: '1767225600001--9', type: 'INPUT', index: 0 },
  ],
  node_links: [['1767225600000--2', '1767225600000--3', '1767225600000--4']],
};

// Answers that arrive for the given methods from now on (failed ones too), from the page's calls recorder.
async function countAnswers(methods) {
  await page.installRecorder();
  return async () => (await page.calls()).filter((entry) => entry.kind !== 'call' && methods.includes(entry.index)).length;
}

test('a circuit with one part of each kind, opened and saved through the dialogs, keeps everything', { timeout: 60000 }, async () => {
  const folder = fs.mkdtempSync(path.join(session.environment.folder, 'circuits-'));
  const opened = path.join(folder, 'todos.ztl');
  fs.writeFileSync(opened, JSON.stringify(ALL_KINDS));
  const answers = await countAnswers([METHOD.AttachNodeToInput, METHOD.AttachNodeToOutput, METHOD.LinkNodes]);

  await page.clickButton('Abrir Circuito');
  await chooseInDialog(opened, 'ctrl+l');
  await waitFor(() => zoomText(), { what: 'the editor with the opened circuit' });
  assert.equal(await titleValue(), 'Todos os tipos');
  assert.equal(await text('.title-box'), '');
  await waitFor(async () => (await answers()) === 6, { what: 'the four attachments and two links' });

  await page.clickButton('Salvar');
  await chooseInDialog(path.join(folder, 'copia'), 'ctrl+a');
  const copy = path.join(folder, 'copia.ztl');
  await waitFor(() => fs.existsSync(copy), { what: 'the saved file' });
  await waitFor(async () => (await text('.title-box')) === '', { what: 'the unsaved mark to go' });

  const saved = JSON.parse(fs.readFileSync(copy, 'utf8'));
  assert.equal(saved.circuit_name, ALL_KINDS.circuit_name);
  assert.deepEqual(saved.nodes, ALL_KINDS.nodes);
  assert.deepEqual(saved.components, ALL_KINDS.components);
  // Attach and link answers come back in any order: the records and the group's members follow them.
  const byKey = (list) => [...list].sort((a, b) => JSON.stringify(a).localeCompare(JSON.stringify(b)));
  assert.deepEqual(byKey(saved.connections), byKey(ALL_KINDS.connections));
  assert.equal(saved.node_links.length, 1);
  const [head, ...rest] = saved.node_links[0];
  assert.equal(head, ALL_KINDS.node_links[0][0]);
  assert.deepEqual(rest.sort(), ALL_KINDS.node_links[0].slice(1).sort());

  // "Novo Circuito" now rebuilds the saved circuit.
  await page.leaveEditor();
  await enterNewCircuit();
  assert.equal(await titleValue(), 'Todos os tipos');
  assert.equal(await text('.title-box'), '');
});

test('a file that cannot be rebuilt leads back to the start page, and the next new circuit is empty', { timeout: 60000 }, async () => {
  const folder = fs.mkdtempSync(path.join(session.environment.folder, 'broken-'));
  const broken = path.join(folder, 'quebrado.ztl');
  const circuit = { ...ALL_KINDS, circuit_name: 'Quebrado', node_links: [['1767225600000--2', '1767225600001--0']] };
  fs.writeFileSync(broken, JSON.stringify(circuit));

  await page.clickButton('Abrir Circuito');
  await chooseInDialog(broken, 'ctrl+l');
  await waitFor(async () => (await exists('.home-container')) && !(await exists('.circuit')), { what: 'the start page again' });
  await enterNewCircuit();
  assert.equal(await titleValue(), 'Meu circuito');
  assert.equal(await text('.title-box'), '');
  assert.equal(await page.scene('return scene.placed.length'), 0, 'only the grid lies on the canvas');
});
