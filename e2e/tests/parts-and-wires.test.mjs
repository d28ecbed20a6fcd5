// Placed parts, wires and the two part dialogs in the real window: parts dragged from the palette, wires
// drawn with the "Nó" tool, a switch flipped and a lamp followed through the real engine, the detach order of
// a deleted gate, the 3-unit reach of a wire end, the pulse-period dialog with its two bounds and the
// board-pin dialog with a scripted board.

import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';

import { Key } from 'selenium-webdriver';

import { METHOD, ScriptedBoard, startEditor, waitFor } from '../harness/index.mjs';

let session;
let driver;
let page;
before(async () => {
  // Room for every part of every test side by side.
  ({ session, driver, page } = await startEditor({ width: 1400, height: 950 }));
  const screen = await page.scene('return scene.screen');
  assert.ok(screen.width >= 1300 && screen.height >= 850, `canvas of ${JSON.stringify(screen)}`);
});
after(async () => {
  await session?.stop();
});
beforeEach(async () => {
  await page.clearCalls();
});

const RED = String([255, 0, 0]);
const GREEN = String([0, 255, 0]);

test('a switch drives a lamp through a NOT gate wired with the "Nó" tool', { timeout: 90000 }, async () => {
  const source = await page.dropPart('Fonte', 450, 250);
  const gate = await page.dropPart('Not', 700, 250);
  const lamp = await page.dropPart('Saída', 950, 250);
  const [sourceId, gateId, lampId] = [
    await page.createdId(METHOD.CreateSource),
    await page.createdId(METHOD.CreateGate),
    await page.createdId(METHOD.CreateOutput),
  ];
  assert.deepEqual(await page.sent(METHOD.CreateGate), [['NOT']]);

  await page.drawWire(await page.terminalAt(source, 100, 40), await page.terminalAt(gate, 0, 40));
  await page.drawWire(await page.terminalAt(gate, 100, 40), await page.terminalAt(lamp, 0, 40));
  const [first, second] = [await page.createdId(METHOD.CreateNode, 0), await page.createdId(METHOD.CreateNode, 1)];
  await waitFor(async () => (await page.answers(METHOD.AttachNodeToInput)).length === 2, { what: 'the two input attachments' });
  await waitFor(async () => (await page.answers(METHOD.AttachNodeToOutput)).length === 2, { what: 'the two output attachments' });
  assert.deepEqual(await page.sent(METHOD.AttachNodeToOutput), [
    [first, sourceId],
    [second, gateId],
  ]);
  assert.deepEqual(await page.sent(METHOD.AttachNodeToInput), [
    [first, gateId, 0],
    [second, lampId, 0],
  ]);
  assert.deepEqual(await page.sent(METHOD.LinkNodes), []);

  // A new switch is LOW, so the lamp behind the NOT gate is lit.
  const lampCentre = await page.terminalAt(lamp, 50, 40);
  await waitFor(async () => (await session.callValue(METHOD.ReadOutputState, [lampId])) === 'HIGH', { what: 'the lamp HIGH' });
  await waitFor(async () => (await page.pixel(lampCentre)) === GREEN, { what: 'a green lamp' });

  const knob = await page.terminalAt(source, 40, 40);
  await page.clickAt(knob);
  await waitFor(async () => (await page.sent(METHOD.SetSourceState)).length === 1, { what: 'the switch call' });
  assert.deepEqual(await page.sent(METHOD.SetSourceState), [[sourceId, 'HIGH']]);
  await waitFor(async () => (await session.callValue(METHOD.ReadOutputState, [lampId])) === 'LOW', { what: 'the lamp LOW' });
  await waitFor(async () => (await page.pixel(lampCentre)) === RED, { what: 'a red lamp' });
  assert.equal(await session.callValue(METHOD.ReadNodeState, [first]), 'HIGH');
  assert.equal(await session.callValue(METHOD.ReadNodeState, [second]), 'LOW');
});

test('deleting a wired gate sends its input detach, and its output detach only after that answered', { timeout: 60000 }, async () => {
  const source = await page.dropPart('Fonte', 450, 500);
  const gate = await page.dropPart('Not', 700, 500);
  const lamp = await page.dropPart('Saída', 950, 500);
  await page.drawWire(await page.terminalAt(source, 100, 40), await page.terminalAt(gate, 0, 40));
  await page.drawWire(await page.terminalAt(gate, 100, 40), await page.terminalAt(lamp, 0, 40));
  await waitFor(
    async () => (await page.answers(METHOD.AttachNodeToInput)).length === 2 && (await page.answers(METHOD.AttachNodeToOutput)).length === 2,
    {
      what: 'the four attachments',
    },
  );
  const gateId = await page.createdId(METHOD.CreateGate);
  const outputWire = await page.createdId(METHOD.CreateNode, 1);

  const body = await page.terminalAt(gate, 40, 40);
  await page.clickAt(body);
  await driver.actions().keyDown(Key.DELETE).keyUp(Key.DELETE).perform();
  await waitFor(async () => (await page.answers(METHOD.UnattachOutputFromNode)).length === 1, { what: 'the output detach' });
  const detaches = (await page.calls()).filter(
    (entry) => entry.index === METHOD.UnattachInputFromNode || entry.index === METHOD.UnattachOutputFromNode,
  );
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
  await page.scene(
    `scene.app.canvas.dispatchEvent(new WheelEvent('wheel', { deltaY: arguments[2], ctrlKey: true, clientX: arguments[0], clientY: arguments[1], bubbles: true, cancelable: true }))`,
    point.x,
    point.y,
    -(scale - 1) * 100,
  );
  await waitFor(() => page.scene('return scene.placed[arguments[0]].scale === arguments[1]', index, scale), { what: `the view at scale ${scale}` });
}

// The "Centralizar" button, drawn on the canvas at the bottom left.
async function zoomBack(index) {
  const button = await page.scene('return { x: 120 + 55, y: scene.screen.height - 70 + 25 }');
  await page.clickAt(button);
  await waitFor(() => page.scene('return scene.placed[arguments[0]].scale === 1', index), { what: 'the view back at scale 1' });
}

test('a new wire end attaches 2.9 units from a terminal and not at 3 units', { timeout: 60000 }, async () => {
  // A lamp's picture is a whole number of units wide and high, so its input lies on a whole pixel.
  const near = await page.dropPart('Saída', 1250, 700);
  const far = await page.dropPart('Saída', 1250, 420);
  const [nearId, farId] = [await page.createdId(METHOD.CreateOutput, 0), await page.createdId(METHOD.CreateOutput, 1)];

  const nearInput = await page.terminalAt(near, 0, 40);
  assert.ok(Number.isInteger(nearInput.x) && Number.isInteger(nearInput.y), `input on a whole pixel: ${JSON.stringify(nearInput)}`);
  await zoomInAt(nearInput, near, 10);
  let nearWire;
  try {
    const zoomed = await page.terminalAt(near, 0, 40);
    assert.ok(Math.abs(zoomed.x - nearInput.x) < 1e-6 && Math.abs(zoomed.y - nearInput.y) < 1e-6, JSON.stringify(zoomed));
    await page.drawWire({ x: nearInput.x + 29, y: nearInput.y + 29 }, { x: nearInput.x + 29, y: nearInput.y + 150 });
    nearWire = await page.createdId(METHOD.CreateNode, 0);
    await waitFor(async () => (await page.answers(METHOD.AttachNodeToInput)).length === 1, { what: 'the attachment at 2.9 units' });
    assert.deepEqual(await page.sent(METHOD.AttachNodeToInput), [[nearWire, nearId, 0]]);
  } finally {
    await zoomBack(near);
  }

  // At scale 8 the view's arithmetic is exact in binary: 24 pixels are exactly 3 units.
  const farInput = await page.terminalAt(far, 0, 40);
  await zoomInAt(farInput, far, 8);
  try {
    await page.drawWire({ x: farInput.x + 24, y: farInput.y + 16 }, { x: farInput.x + 24, y: farInput.y + 150 });
    await page.drawWire({ x: farInput.x - 16, y: farInput.y - 24 }, { x: farInput.x - 16, y: farInput.y - 150 });
    const lastWire = await page.createdId(METHOD.CreateNode, 2);
    // Attach calls leave as soon as their node's id has come: one more round trip after it lets them show.
    await session.callValue(METHOD.ReadNodeState, [lastWire]);
    assert.deepEqual(await page.sent(METHOD.AttachNodeToInput), [[nearWire, nearId, 0]], `no attachment to ${farId}`);
  } finally {
    await zoomBack(far);
  }
});

test('the pulse dialog refuses 150 and 1e20, takes 250.9 as 250, and the source then toggles in the back end', { timeout: 60000 }, async () => {
  const pulse = await page.dropPart('Fonte\nde pulsos', 450, 750);
  const pulseId = await page.createdId(METHOD.CreateSource);
  const body = await page.terminalAt(pulse, 40, 40);
  await page.clickAt(body);
  assert.equal(await driver.executeScript(`return document.querySelector('dialog[open]')`), null, 'the first click only selects');
  await page.clickAt(body);
  let dialog = await waitFor(() => driver.executeScript(`return document.querySelector('dialog[open]')`), { what: 'the pulse dialog' });
  assert.match(await dialog.getText(), /Ajustar período da onda/);

  // Escape closes it without a result; its release also clears the canvas's selection, so the next click
  // selects again and the one after opens the dialog again.
  await driver.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
  await waitFor(async () => (await dialog.getAttribute('open')) === null, { what: 'the dialog closed by Escape' });
  await page.clickAt(body);
  assert.equal(await driver.executeScript(`return document.querySelector('dialog[open]')`), null);
  await page.clickAt(body);
  dialog = await waitFor(() => driver.executeScript(`return document.querySelector('dialog[open]')`), { what: 'the pulse dialog again' });
  const input = await dialog.findElement({ css: 'input[type=number]' });
  await input.clear();
  await input.sendKeys('150');
  await page.clickButton('Definir');
  await waitFor(async () => (await dialog.getText()).includes('Mínimo 200ms'), { what: 'the error text' });
  assert.equal(await dialog.getAttribute('open'), 'true');
  // A period longer than a day is refused alike, before it reaches the back end.
  await input.clear();
  await input.sendKeys('1e20');
  await page.clickButton('Definir');
  await waitFor(async () => (await dialog.getText()).includes('Máximo 86400000ms'), { what: 'the maximum' });
  assert.equal(await dialog.getAttribute('open'), 'true');
  assert.doesNotMatch(await dialog.getText(), /Mínimo 200ms/);
  await input.clear();
  await input.sendKeys('250.9');
  await page.clickButton('Definir');
  await waitFor(async () => (await dialog.getAttribute('open')) === null, { what: 'the dialog closed' });
  await waitFor(() => page.scene('return scene.placed[arguments[0]].texts.includes("T(ms) =\\n250")', pulse), { what: 'the caption' });
  assert.deepEqual(await page.sent(METHOD.AssociateClockSource), [[pulseId, 250]], 'one association, none from Escape');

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
    const source = await page.dropPart('Fonte', 750, 800);
    const output = await page.dropPart('Saída\nexterna', 1000, 800);
    const [sourceId, outputId] = [await page.createdId(METHOD.CreateSource), await page.createdId(METHOD.CreateOutput)];
    await page.drawWire(await page.terminalAt(source, 100, 40), await page.terminalAt(output, 0, 40));
    await waitFor(async () => (await page.answers(METHOD.AttachNodeToInput)).length === 1, { what: 'the wire attached' });

    const lamp = await page.terminalAt(output, 50, 40);
    await page.clickAt(lamp);
    await page.clickAt(lamp);
    const dialog = await waitFor(() => driver.executeScript(`return document.querySelector('dialog[open]')`), { what: 'the board dialog' });
    assert.match(await dialog.getText(), /Selecionar dispositivo/);
    const option = await waitFor(
      () => driver.executeScript(`return [...document.querySelectorAll('dialog[open] option')].find((o) => !o.hidden) ?? null`),
      { what: 'the listed board' },
    );
    assert.equal(await option.getText(), `Lab : ${boardKey}`);
    await option.click();
    const pins = await waitFor(
      async () => {
        const buttons = await dialog.findElements({ css: '.gpio-grid button' });
        return buttons.length === 3 ? buttons : null;
      },
      { what: 'the pin buttons' },
    );
    assert.deepEqual(await Promise.all(pins.map((pin) => pin.getText())), ['2', '4', '5']);
    await pins[1].click();
    await waitFor(async () => (await dialog.getAttribute('open')) === null, { what: 'the dialog closed' });
    await waitFor(() => page.scene('return scene.placed[arguments[0]].texts.includes(arguments[1])', output, `${boardKey}:4`), {
      what: 'the caption',
    });
    assert.deepEqual(await page.sent(METHOD.AssociateExternalOutput), [[outputId, Number(boardKey), 4]]);
    await board.waitForCommand('MODE 4 OUT');

    const knob = await page.terminalAt(source, 40, 40);
    await page.clickAt(knob);
    await waitFor(async () => (await session.callValue(METHOD.ReadSourceState, [sourceId])) === 'HIGH', { what: 'the switch HIGH' });
    await board.waitForCommand('WRITE 4 HIGH');
  } finally {
    board.close();
  }
});
