// Placed parts, wires and the two part dialogs in the real window: parts dragged from the palette, wires
// drawn with the "Nó" tool, a switch flipped and a lamp followed through the real engine, the detach order of
// a deleted gate, the 3-unit reach of a wire end, the pulse-period dialog and the board-pin dialog with a
// scripted board.

import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';

import { Key, Origin } from 'selenium-webdriver';

import { METHOD, ScriptedBoard, TAP_CALLS, decodePng, startSession, waitFor } from '../harness/index.mjs';

let session;
let driver;
before(async () => {
  session = await startSession();
  driver = session.driver;
  // Room for every part of every test side by side.
  await driver.manage().window().setRect({ x: 0, y: 0, width: 1400, height: 950 });
  await clickButton('Novo Circuito');
  await waitFor(() => scene(`return scene.cards.length === 11`), { what: 'the palette' });
  await installRecorder();
  const screen = await scene('return scene.screen');
  assert.ok(screen.width >= 1300 && screen.height >= 850, `canvas of ${JSON.stringify(screen)}`);
});
after(async () => {
  await session?.stop();
});
beforeEach(async () => {
  await driver.executeScript('window.__calls.length = 0');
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

async function clickAt(x, y) {
  await driver.actions().move(at(x, y)).press().release().perform();
}

// Drags the palette card with this label to the screen point; the part lands centred there. Returns the
// part's index among the placed elements.
async function dropPart(label, x, y) {
  const before = await scene('return scene.placed.length');
  const card = await scene('return scene.cards.find((c) => c.label === arguments[0])', label);
  assert.ok(card, `a card "${label}"`);
  await driver.actions().move(at(card.x, card.y)).press().move(at((card.x + x) / 2, (card.y + y) / 2)).move(at(x, y)).release().perform();
  await waitFor(() => scene('return scene.placed.length === arguments[0]', before + 1), { what: `the dropped "${label}"` });
  return before;
}

// The screen point of a part's terminal, from the part's place and the terminal's place in it.
async function terminalAt(index, dx, dy) {
  const part = await scene('return scene.placed[arguments[0]]', index);
  return { x: part.x + dx * part.scale, y: part.y + dy * part.scale };
}

async function drawWire(from, to) {
  const count = await scene('return scene.placed.length');
  const button = await scene('return { x: scene.screen.width / 2 - 200 + 25, y: 55 }');
  await clickAt(button.x, button.y);
  await clickAt(from.x, from.y);
  await clickAt(to.x, to.y);
  await waitFor(() => scene('return scene.placed.length === arguments[0]', count + 1), { what: 'the drawn wire' });
}

// The id that the back end gave the part created by the nth create call of this method since the test began.
async function createdId(method, nth = 0) {
  const found = await waitFor(
    async () => {
      const values = await answers(method);
      return values.length > nth ? { id: values[nth] } : null;
    },
    { what: `the answer of create call ${method}` },
  );
  return found.id;
}

async function pixel(x, y) {
  const picture = decodePng(Buffer.from(await driver.takeScreenshot(), 'base64'));
  const i = (Math.round(y) * picture.width + Math.round(x)) * picture.channels;
  return [picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2]];
}

const RED = [255, 0, 0];
const GREEN = [0, 255, 0];

test('a switch drives a lamp through a NOT gate wired with the "Nó" tool', { timeout: 90000 }, async () => {
  const source = await dropPart('Fonte', 450, 250);
  const gate = await dropPart('Not', 700, 250);
  const lamp = await dropPart('Saída', 950, 250);
  const [sourceId, gateId, lampId] = [
    await createdId(METHOD.CreateSource),
    await createdId(METHOD.CreateGate),
    await createdId(METHOD.CreateOutput),
  ];
  assert.deepEqual(await sent(METHOD.CreateGate), [['NOT']]);

  await drawWire(await terminalAt(source, 100, 40), await terminalAt(gate, 0, 40));
  await drawWire(await terminalAt(gate, 100, 40), await terminalAt(lamp, 0, 40));
  const [first, second] = [await createdId(METHOD.CreateNode, 0), await createdId(METHOD.CreateNode, 1)];
  await waitFor(async () => (await answers(METHOD.AttachNodeToInput)).length === 2, { what: 'the two input attachments' });
  await waitFor(async () => (await answers(METHOD.AttachNodeToOutput)).length === 2, { what: 'the two output attachments' });
  assert.deepEqual(await sent(METHOD.AttachNodeToOutput), [[first, sourceId], [second, gateId]]);
  assert.deepEqual(await sent(METHOD.AttachNodeToInput), [[first, gateId, 0], [second, lampId, 0]]);
  assert.deepEqual(await sent(METHOD.LinkNodes), []);

  // A new switch is LOW, so the lamp behind the NOT gate is lit.
  const lampCentre = await terminalAt(lamp, 50, 40);
  await waitFor(async () => (await session.callValue(METHOD.ReadOutputState, [lampId])) === 'HIGH', { what: 'the lamp HIGH' });
  await waitFor(async () => String(await pixel(lampCentre.x, lampCentre.y)) === String(GREEN), { what: 'a green lamp' });

  const knob = await terminalAt(source, 40, 40);
  await clickAt(knob.x, knob.y);
  await waitFor(async () => (await sent(METHOD.SetSourceState)).length === 1, { what: 'the switch call' });
  assert.deepEqual(await sent(METHOD.SetSourceState), [[sourceId, 'HIGH']]);
  await waitFor(async () => (await session.callValue(METHOD.ReadOutputState, [lampId])) === 'LOW', { what: 'the lamp LOW' });
  await waitFor(async () => String(await pixel(lampCentre.x, lampCentre.y)) === String(RED), { what: 'a red lamp' });
  assert.equal(await session.callValue(METHOD.ReadNodeState, [first]), 'HIGH');
  assert.equal(await session.callValue(METHOD.ReadNodeState, [second]), 'LOW');
});

test('deleting a wired gate sends its input detach, and its output detach only after that answered', { timeout: 60000 }, async () => {
  const source = await dropPart('Fonte', 450, 500);
  const gate = await dropPart('Not', 700, 500);
  const lamp = await dropPart('Saída', 950, 500);
  await drawWire(await terminalAt(source, 100, 40), await terminalAt(gate, 0, 40));
  await drawWire(await terminalAt(gate, 100, 40), await terminalAt(lamp, 0, 40));
  await waitFor(async () => (await answers(METHOD.AttachNodeToInput)).length === 2 && (await answers(METHOD.AttachNodeToOutput)).length === 2, {
    what: 'the four attachments',
  });
  const gateId = await createdId(METHOD.CreateGate);
  const outputWire = await createdId(METHOD.CreateNode, 1);

  const body = await terminalAt(gate, 40, 40);
  await clickAt(body.x, body.y);
  await driver.actions().keyDown(Key.DELETE).keyUp(Key.DELETE).perform();
  await waitFor(async () => (await answers(METHOD.UnattachOutputFromNode)).length === 1, { what: 'the output detach' });
  const detaches = (await calls()).filter((entry) => entry.index === METHOD.UnattachInputFromNode || entry.index === METHOD.UnattachOutputFromNode);
  assert.deepEqual(
    detaches.map((entry) => [entry.kind, entry.index, entry.args]),
    [
      ['call', METHOD.UnattachInputFromNode, [gateId, 0]],
      ['answer', METHOD.UnattachInputFromNode, [gateId, 0]],
      ['call', METHOD.UnattachOutputFromNode, [gateId, outputWire]],
      ['answer', METHOD.UnattachOutputFromNode, [gateId, outputWire]],
    ],
  );
});

// Ctrl+wheel with the pointer on a whole-pixel screen point: from scale 1 and offset (0, 0) the view goes to
// the given scale with that point staying where it is.
async function zoomInAt(point, index, scale) {
  await scene(
    `scene.app.canvas.dispatchEvent(new WheelEvent('wheel', { deltaY: arguments[2], ctrlKey: true, clientX: arguments[0], clientY: arguments[1], bubbles: true, cancelable: true }))`,
    point.x,
    point.y,
    -(scale - 1) * 100,
  );
  await waitFor(() => scene('return scene.placed[arguments[0]].scale === arguments[1]', index, scale), { what: `the view at scale ${scale}` });
}

// The "Centralizar" button, drawn on the canvas at the bottom left.
async function zoomBack(index) {
  const button = await scene('return { x: 120 + 55, y: scene.screen.height - 70 + 25 }');
  await clickAt(button.x, button.y);
  await waitFor(() => scene('return scene.placed[arguments[0]].scale === 1', index), { what: 'the view back at scale 1' });
}

test('a new wire end attaches 2.9 units from a terminal and not at 3 units', { timeout: 60000 }, async () => {
  // A lamp's picture is a whole number of units wide and high, so its input lies on a whole pixel.
  const near = await dropPart('Saída', 1250, 700);
  const far = await dropPart('Saída', 1250, 420);
  const [nearId, farId] = [await createdId(METHOD.CreateOutput, 0), await createdId(METHOD.CreateOutput, 1)];

  const nearInput = await terminalAt(near, 0, 40);
  assert.ok(Number.isInteger(nearInput.x) && Number.isInteger(nearInput.y), `input on a whole pixel: ${JSON.stringify(nearInput)}`);
  await zoomInAt(nearInput, near, 10);
  let nearWire;
  try {
    const zoomed = await terminalAt(near, 0, 40);
    assert.ok(Math.abs(zoomed.x - nearInput.x) < 1e-6 && Math.abs(zoomed.y - nearInput.y) < 1e-6, JSON.stringify(zoomed));
    await drawWire({ x: nearInput.x + 29, y: nearInput.y + 29 }, { x: nearInput.x + 29, y: nearInput.y + 150 });
    nearWire = await createdId(METHOD.CreateNode, 0);
    await waitFor(async () => (await answers(METHOD.AttachNodeToInput)).length === 1, { what: 'the attachment at 2.9 units' });
    assert.deepEqual(await sent(METHOD.AttachNodeToInput), [[nearWire, nearId, 0]]);
  } finally {
    await zoomBack(near);
  }

  // At scale 8 the view's arithmetic is exact in binary: 24 pixels are exactly 3 units.
  const farInput = await terminalAt(far, 0, 40);
  await zoomInAt(farInput, far, 8);
  try {
    await drawWire({ x: farInput.x + 24, y: farInput.y + 16 }, { x: farInput.x + 24, y: farInput.y + 150 });
    await drawWire({ x: farInput.x - 16, y: farInput.y - 24 }, { x: farInput.x - 16, y: farInput.y - 150 });
    const lastWire = await createdId(METHOD.CreateNode, 2);
    // Attach calls leave as soon as their node's id has come: one more round trip after it lets them show.
    await session.callValue(METHOD.ReadNodeState, [lastWire]);
    assert.deepEqual(await sent(METHOD.AttachNodeToInput), [[nearWire, nearId, 0]], `no attachment to ${farId}`);
  } finally {
    await zoomBack(far);
  }
});

test('the pulse dialog refuses 150, takes 250.9 as 250, and the source then toggles in the back end', { timeout: 60000 }, async () => {
  const pulse = await dropPart('Fonte\nde pulsos', 450, 750);
  const pulseId = await createdId(METHOD.CreateSource);
  const body = await terminalAt(pulse, 40, 40);
  await clickAt(body.x, body.y);
  assert.equal(await driver.executeScript(`return document.querySelector('dialog[open]')`), null, 'the first click only selects');
  await clickAt(body.x, body.y);
  let dialog = await waitFor(() => driver.executeScript(`return document.querySelector('dialog[open]')`), { what: 'the pulse dialog' });
  assert.match(await dialog.getText(), /Ajustar período da onda/);

  // Escape closes it without a result; its release also clears the canvas's selection, so the next click
  // selects again and the one after opens the dialog again.
  await driver.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
  await waitFor(async () => (await dialog.getAttribute('open')) === null, { what: 'the dialog closed by Escape' });
  await clickAt(body.x, body.y);
  assert.equal(await driver.executeScript(`return document.querySelector('dialog[open]')`), null);
  await clickAt(body.x, body.y);
  dialog = await waitFor(() => driver.executeScript(`return document.querySelector('dialog[open]')`), { what: 'the pulse dialog again' });
  const input = await dialog.findElement({ css: 'input[type=number]' });
  await input.clear();
  await input.sendKeys('150');
  await clickButton('Definir');
  await waitFor(async () => (await dialog.getText()).includes('Mínimo 200ms'), { what: 'the error text' });
  assert.equal(await dialog.getAttribute('open'), 'true');
  await input.clear();
  await input.sendKeys('250.9');
  await clickButton('Definir');
  await waitFor(async () => (await dialog.getAttribute('open')) === null, { what: 'the dialog closed' });
  await waitFor(() => scene('return scene.placed[arguments[0]].texts.includes("T(ms) =\\n250")', pulse), { what: 'the caption' });
  assert.deepEqual(await sent(METHOD.AssociateClockSource), [[pulseId, 250]], 'one association, none from Escape');

  const seen = new Set();
  await waitFor(
    async () => {
      seen.add(await session.callValue(METHOD.ReadSourceState, [pulseId]));
      return seen.has('LOW') && seen.has('HIGH');
    },
    { intervalMs: 20, what: 'the pulse source at both levels' },
  );
});

test('the board dialog lists a scripted board, binds pin 4 and the board follows the output', { timeout: 60000 }, async () => {
  const board = await ScriptedBoard.connect({ metadata: { Name: 'Lab', GPIO: '2,4,5' } });
  try {
    await waitFor(async () => Object.keys(await session.callValue(METHOD.ListConnectedDevices, [])).length === 1, { what: 'the board listed' });
    const boardKey = Object.keys(await session.callValue(METHOD.ListConnectedDevices, []))[0];
    const source = await dropPart('Fonte', 750, 800);
    const output = await dropPart('Saída\nexterna', 1000, 800);
    const [sourceId, outputId] = [await createdId(METHOD.CreateSource), await createdId(METHOD.CreateOutput)];
    await drawWire(await terminalAt(source, 100, 40), await terminalAt(output, 0, 40));
    await waitFor(async () => (await answers(METHOD.AttachNodeToInput)).length === 1, { what: 'the wire attached' });

    const lamp = await terminalAt(output, 50, 40);
    await clickAt(lamp.x, lamp.y);
    await clickAt(lamp.x, lamp.y);
    const dialog = await waitFor(() => driver.executeScript(`return document.querySelector('dialog[open]')`), { what: 'the board dialog' });
    assert.match(await dialog.getText(), /Selecionar dispositivo/);
    const option = await waitFor(
      () => driver.executeScript(`return [...document.querySelectorAll('dialog[open] option')].find((o) => !o.hidden) ?? null`),
      { what: 'the listed board' },
    );
    assert.equal(await option.getText(), `Lab : ${boardKey}`);
    await option.click();
    const pins = await waitFor(async () => {
      const buttons = await dialog.findElements({ css: '.gpio-grid button' });
      return buttons.length === 3 ? buttons : null;
    }, { what: 'the pin buttons' });
    assert.deepEqual(await Promise.all(pins.map((pin) => pin.getText())), ['2', '4', '5']);
    await pins[1].click();
    await waitFor(async () => (await dialog.getAttribute('open')) === null, { what: 'the dialog closed' });
    await waitFor(() => scene('return scene.placed[arguments[0]].texts.includes(arguments[1])', output, `${boardKey}:4`), { what: 'the caption' });
    assert.deepEqual(await sent(METHOD.AssociateExternalOutput), [[outputId, Number(boardKey), 4]]);
    await board.waitForCommand('MODE 4 OUT');

    const knob = await terminalAt(source, 40, 40);
    await clickAt(knob.x, knob.y);
    await waitFor(async () => (await session.callValue(METHOD.ReadSourceState, [sourceId])) === 'HIGH', { what: 'the switch HIGH' });
    await board.waitForCommand('WRITE 4 HIGH');
  } finally {
    board.close();
  }
});
