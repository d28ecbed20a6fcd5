// One switch output driving two wires in the real window: two wires started on the switch's output terminal
// 4 px apart (both attached, not linked), each to a lamp. Both lamps follow the switch; deleting one wire
// leaves the other lamp following and the output's dot connected; the circuit saved before the deletion and
// opened again follows on both.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { Key } from 'selenium-webdriver';

import { METHOD, chooseInDialog, startEditor, waitFor } from '../harness/index.mjs';

let session;
let driver;
let page;
before(async () => {
  ({ session, driver, page } = await startEditor({ width: 1200, height: 900 }));
});
after(async () => {
  await session?.stop();
});

const COLOUR = { HIGH: String([0, 255, 0]), LOW: String([255, 0, 0]) };
// A terminal's dot: black while a wire is attached to it, dark green while none is.
const DOT = { connected: String([0, 0, 0]), open: String([0, 119, 0]) };

// Waits until each lamp reads the level in the back end and each lamp's place shows its colour.
async function lampsAt(ids, centres, level) {
  for (const id of ids) {
    await waitFor(async () => (await session.callValue(METHOD.ReadOutputState, [id])) === level, { what: `lamp ${id} ${level}` });
  }
  for (const centre of centres) {
    await waitFor(async () => (await page.pixel(centre)) === COLOUR[level], { what: `the lamp at ${centre.x}, ${centre.y} drawn ${level}` });
  }
}

test('two wires on one switch output each drive their lamp, also after one is deleted and after reopening', { timeout: 120000 }, async () => {
  const source = await page.dropPart('Fonte', 350, 400);
  const upper = await page.dropPart('Saída', 800, 250);
  const lower = await page.dropPart('Saída', 800, 560);
  const [sourceId] = await page.createdIds(METHOD.CreateSource, 1);
  const [upperId, lowerId] = await page.createdIds(METHOD.CreateOutput, 2);
  const knob = await page.terminalAt(source, 40, 40);

  // Both ends lie within the output terminal's reach, 4 px apart: farther than the link margin.
  const output = await page.terminalAt(source, 100, 40);
  await page.drawWire({ x: output.x, y: output.y - 2 }, await page.terminalAt(upper, 0, 40));
  await page.drawWire({ x: output.x, y: output.y + 2 }, await page.terminalAt(lower, 0, 40));
  const [upperWire, lowerWire] = await page.createdIds(METHOD.CreateNode, 2);
  await waitFor(
    async () => (await page.answers(METHOD.AttachNodeToOutput)).length === 2 && (await page.answers(METHOD.AttachNodeToInput)).length === 2,
    {
      what: 'the four attachments',
    },
  );
  assert.deepEqual(await page.sent(METHOD.AttachNodeToOutput), [
    [upperWire, sourceId],
    [lowerWire, sourceId],
  ]);
  assert.deepEqual(await page.sent(METHOD.LinkNodes), [], 'the two wires are not linked');
  // A place of the output's dot beside the two wires' ends, which no wire covers.
  const dot = { x: output.x - 1.5, y: output.y + 1.5 };
  await waitFor(async () => (await page.pixel(dot)) === DOT.connected, { what: 'the output dot drawn connected' });

  const ids = [upperId, lowerId];
  const centres = [await page.terminalAt(upper, 50, 40), await page.terminalAt(lower, 50, 40)];
  await lampsAt(ids, centres, 'LOW');
  await page.clickAt(knob);
  await lampsAt(ids, centres, 'HIGH');
  await page.clickAt(knob);
  await lampsAt(ids, centres, 'LOW');

  const folder = fs.mkdtempSync(path.join(session.environment.folder, 'fan-out-'));
  await page.clickButton('Salvar');
  await chooseInDialog(path.join(folder, 'leque'), 'ctrl+a');
  const file = path.join(folder, 'leque.ztl');
  await waitFor(() => fs.existsSync(file), { what: 'the saved file' });

  // The lower wire's vertical run, away from both ends: a click selects it, Delete removes it.
  const lowerRun = await page.terminalAt(lower, 0, 40);
  await page.clickAt({ x: lowerRun.x, y: (output.y + 2 + lowerRun.y) / 2 });
  await driver.actions().keyDown(Key.DELETE).keyUp(Key.DELETE).perform();
  await waitFor(async () => (await page.answers(METHOD.UnattachOutputFromNode)).length === 1, { what: 'the output detach' });
  assert.deepEqual(await page.sent(METHOD.UnattachOutputFromNode), [[sourceId, lowerWire]]);
  assert.equal(await page.pixel(dot), DOT.connected, 'the upper wire is still attached to the output');
  assert.equal(await session.callValue(METHOD.ReadNodeState, [upperWire]), 'LOW');
  await page.clickAt(knob);
  await lampsAt([upperId], [centres[0]], 'HIGH');
  assert.equal(await session.callValue(METHOD.ReadOutputState, [lowerId]), 'UNKNOWN');
  await page.clickAt(knob);
  await lampsAt([upperId], [centres[0]], 'LOW');

  // Opened again, the rebuilt circuit has new ids; the parts lie where they were, at the same view.
  await page.leaveEditor();
  await page.clearCalls();
  await page.clickButton('Abrir Circuito');
  await chooseInDialog(file, 'ctrl+l');
  await waitFor(
    async () => (await page.answers(METHOD.AttachNodeToOutput)).length === 2 && (await page.answers(METHOD.AttachNodeToInput)).length === 2,
    {
      what: 'the rebuilt attachments',
    },
  );
  const [rebuiltSource] = await page.createdIds(METHOD.CreateSource, 1);
  const rebuiltLamps = await page.createdIds(METHOD.CreateOutput, 2);
  const rebuiltWires = await page.createdIds(METHOD.CreateNode, 2);
  assert.deepEqual((await page.sent(METHOD.AttachNodeToOutput)).sort(), rebuiltWires.map((wire) => [wire, rebuiltSource]).sort());
  await lampsAt(rebuiltLamps, centres, 'LOW');
  await page.clickAt(knob);
  await lampsAt(rebuiltLamps, centres, 'HIGH');
  await page.clickAt(knob);
  await lampsAt(rebuiltLamps, centres, 'LOW');
});
