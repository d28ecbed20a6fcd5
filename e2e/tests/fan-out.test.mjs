// One switch output driving two wires in the real window: two wires started on the switch's output terminal
// 4 px apart (both attached, not linked), each to a lamp. Both lamps follow the switch; deleting one wire
// leaves the other lamp following; the circuit saved before the deletion and opened again follows on both.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { Key, Origin } from 'selenium-webdriver';

import { METHOD, TAP_CALLS, decodePng, startSession, waitFor, x11 } from '../harness/index.mjs';

let session;
let driver;
before(async () => {
  session = await startSession();
  driver = session.driver;
  await driver.manage().window().setRect({ x: 0, y: 0, width: 1200, height: 900 });
  await clickButton('Novo Circuito');
  await waitFor(() => scene('return scene.cards.length === 11'), { what: 'the palette' });
  await installRecorder();
});
after(async () => {
  await session?.stop();
});

const READS = [METHOD.ReadNodeState, METHOD.ReadOutputState, METHOD.ReadSourceState];

// Every call the page makes (but the level reads) and every answer, in the order they happen. The page's call
// function cannot be replaced, so the recorder sits on the native message handler beneath it.
async function installRecorder() {
  await driver.executeScript(
    `${TAP_CALLS}
     const reads = arguments[0];
     window.__calls = [];
     tapCalls({
       call(index, args) {
         if (!reads.includes(index)) window.__calls.push({ kind: 'call', index, args });
       },
       answer(index, args, ok, value) {
         if (reads.includes(index)) return;
         if (ok) window.__calls.push({ kind: 'answer', index, args, value: value ?? null });
         else window.__calls.push({ kind: 'error', index, args, error: value });
       },
     });`,
    READS,
  );
}

const calls = () => driver.executeScript('return window.__calls.slice()');
const sent = async (index) => (await calls()).filter((entry) => entry.kind === 'call' && entry.index === index).map((entry) => entry.args);
const answers = async (index) => (await calls()).filter((entry) => entry.kind === 'answer' && entry.index === index).map((entry) => entry.value);

// Runs a script over the rendering application's scene: `scene.cards` (the palette cards with their labels and
// screen centres), `scene.placed` (the containers of the placed parts and wires, in placement order, with
// their screen bounds and the texts they hold), `scene.screen`, `scene.app`.
function scene(body, ...args) {
  return driver.executeScript(
    `const app = window.__PIXI_APP__;
     const texts = (c) => (c.children ?? []).filter((t) => typeof t.text === 'string').map((t) => t.text);
     const box = (c) => { const b = c.getBounds(); return { minX: b.minX, minY: b.minY, maxX: b.maxX, maxY: b.maxY }; };
     const cards = app.stage.getChildrenByLabel('paletteCard', true).map((card) => { const b = box(card);
       return { label: texts(card)[0], x: (b.minX + b.maxX) / 2, y: (b.minY + b.maxY) / 2 }; });
     const placed = app.stage.getChildByLabel('circuit').children.filter((c) => c.label !== 'grid')
       .map((c) => ({ x: c.x, y: c.y, scale: c.scale.x, bounds: box(c), texts: texts(c) }));
     const scene = { app, cards, placed, screen: { width: app.screen.width, height: app.screen.height } };
     ${body}`,
    ...args,
  );
}

async function clickButton(label) {
  const button = await waitFor(
    () => driver.executeScript(`return [...document.querySelectorAll('button')].find((b) => b.textContent.includes(arguments[0])) ?? null`, label),
    { what: `the button "${label}"` },
  );
  await button.click();
}

const at = (x, y) => ({ origin: Origin.VIEWPORT, x: Math.round(x), y: Math.round(y) });
const clickAt = (point) => driver.actions().move(at(point.x, point.y)).press().release().perform();

async function dropPart(label, x, y) {
  const before = await scene('return scene.placed.length');
  const card = await scene('return scene.cards.find((c) => c.label === arguments[0])', label);
  assert.ok(card, `a card "${label}"`);
  await driver.actions().move(at(card.x, card.y)).press().move(at((card.x + x) / 2, (card.y + y) / 2)).move(at(x, y)).release().perform();
  await waitFor(() => scene('return scene.placed.length === arguments[0]', before + 1), { what: `the dropped "${label}"` });
  const part = await scene('return scene.placed[arguments[0]]', before);
  return (dx, dy) => ({ x: part.x + dx * part.scale, y: part.y + dy * part.scale });
}

async function drawWire(from, to) {
  const count = await scene('return scene.placed.length');
  await clickAt(await scene('return { x: scene.screen.width / 2 - 200 + 25, y: 55 }'));
  await clickAt(from);
  await clickAt(to);
  await waitFor(() => scene('return scene.placed.length === arguments[0]', count + 1), { what: 'the drawn wire' });
}

async function createdIds(method, count) {
  return waitFor(
    async () => {
      const values = await answers(method);
      return values.length >= count ? values.slice(0, count) : null;
    },
    { what: `${count} answers of create call ${method}` },
  );
}

async function pixel(point) {
  const picture = decodePng(Buffer.from(await driver.takeScreenshot(), 'base64'));
  const i = (Math.round(point.y) * picture.width + Math.round(point.x)) * picture.channels;
  return String([picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2]]);
}

const COLOUR = { HIGH: String([0, 255, 0]), LOW: String([255, 0, 0]) };

// Waits until each lamp reads the level in the back end and each lamp's place shows its colour.
async function lampsAt(ids, centres, level) {
  for (const id of ids) {
    await waitFor(async () => (await session.callValue(METHOD.ReadOutputState, [id])) === level, { what: `lamp ${id} ${level}` });
  }
  for (const centre of centres) {
    await waitFor(async () => (await pixel(centre)) === COLOUR[level], { what: `the lamp at ${centre.x}, ${centre.y} drawn ${level}` });
  }
}

async function chooseInDialog(file, field) {
  const chooser = await x11.waitForDialog();
  await x11.pressKeys(chooser, field);
  await x11.typeText(chooser, file);
  for (let attempt = 0; attempt < 5; attempt++) {
    await x11.pressKeys(chooser, 'Return');
    if (await x11.waitForNoDialog(2000).then(() => true, () => false)) return;
  }
  throw new Error('the chooser did not take the typed path');
}

test('two wires on one switch output each drive their lamp, also after one is deleted and after reopening', { timeout: 120000 }, async () => {
  const source = await dropPart('Fonte', 350, 400);
  const upper = await dropPart('Saída', 800, 250);
  const lower = await dropPart('Saída', 800, 560);
  const [sourceId] = await createdIds(METHOD.CreateSource, 1);
  const [upperId, lowerId] = await createdIds(METHOD.CreateOutput, 2);
  const knob = source(40, 40);

  // Both ends lie within the output terminal's reach, 4 px apart: farther than the link margin.
  const output = source(100, 40);
  await drawWire({ x: output.x, y: output.y - 2 }, upper(0, 40));
  await drawWire({ x: output.x, y: output.y + 2 }, lower(0, 40));
  const [upperWire, lowerWire] = await createdIds(METHOD.CreateNode, 2);
  await waitFor(async () => (await answers(METHOD.AttachNodeToOutput)).length === 2 && (await answers(METHOD.AttachNodeToInput)).length === 2, {
    what: 'the four attachments',
  });
  assert.deepEqual(await sent(METHOD.AttachNodeToOutput), [[upperWire, sourceId], [lowerWire, sourceId]]);
  assert.deepEqual(await sent(METHOD.LinkNodes), [], 'the two wires are not linked');

  const ids = [upperId, lowerId];
  const centres = [upper(50, 40), lower(50, 40)];
  await lampsAt(ids, centres, 'LOW');
  await clickAt(knob);
  await lampsAt(ids, centres, 'HIGH');
  await clickAt(knob);
  await lampsAt(ids, centres, 'LOW');

  const folder = fs.mkdtempSync(path.join(session.environment.folder, 'fan-out-'));
  await clickButton('Salvar');
  await chooseInDialog(path.join(folder, 'leque'), 'ctrl+a');
  const file = path.join(folder, 'leque.ztl');
  await waitFor(() => fs.existsSync(file), { what: 'the saved file' });

  // The lower wire's vertical run, away from both ends: a click selects it, Delete removes it.
  const lowerRun = lower(0, 40);
  await clickAt({ x: lowerRun.x, y: (output.y + 2 + lowerRun.y) / 2 });
  await driver.actions().keyDown(Key.DELETE).keyUp(Key.DELETE).perform();
  await waitFor(async () => (await answers(METHOD.UnattachOutputFromNode)).length === 1, { what: 'the output detach' });
  assert.deepEqual(await sent(METHOD.UnattachOutputFromNode), [[sourceId, lowerWire]]);
  assert.equal(await session.callValue(METHOD.ReadNodeState, [upperWire]), 'LOW');
  await clickAt(knob);
  await lampsAt([upperId], [centres[0]], 'HIGH');
  assert.equal(await session.callValue(METHOD.ReadOutputState, [lowerId]), 'UNKNOWN');
  await clickAt(knob);
  await lampsAt([upperId], [centres[0]], 'LOW');

  // Opened again, the rebuilt circuit has new ids; the parts lie where they were, at the same view.
  await driver.findElement({ css: '.btn-logo' }).click();
  const alert = await waitFor(() => driver.switchTo().alert().catch(() => null), { what: 'the Home question' });
  await alert.accept();
  await waitFor(() => driver.executeScript(`return document.querySelector('.home-container') !== null`), { what: 'the start page' });
  await driver.executeScript('window.__calls.length = 0');
  await clickButton('Abrir Circuito');
  await chooseInDialog(file, 'ctrl+l');
  await waitFor(async () => (await answers(METHOD.AttachNodeToOutput)).length === 2 && (await answers(METHOD.AttachNodeToInput)).length === 2, {
    what: 'the rebuilt attachments',
  });
  const [rebuiltSource] = await createdIds(METHOD.CreateSource, 1);
  const rebuiltLamps = await createdIds(METHOD.CreateOutput, 2);
  const rebuiltWires = await createdIds(METHOD.CreateNode, 2);
  assert.deepEqual(
    (await sent(METHOD.AttachNodeToOutput)).sort(),
    rebuiltWires.map((wire) => [wire, rebuiltSource]).sort(),
  );
  await lampsAt(rebuiltLamps, centres, 'LOW');
  await clickAt(knob);
  await lampsAt(rebuiltLamps, centres, 'HIGH');
  await clickAt(knob);
  await lampsAt(rebuiltLamps, centres, 'LOW');
});
