// A board's road through the real program: metadata, pin modes, writes of an output's level, readings
// applied to a source.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { METHOD, ScriptedBoard, startSession, waitFor } from '../harness/index.mjs';

let session;
let board;
before(async () => {
  session = await startSession();
  board = await ScriptedBoard.connect({ metadata: { Name: 'Placa de teste', GPIO: '2,4,13' } });
});
after(async () => {
  board?.close();
  await session?.stop();
});

test('the board is listed with what it announced', { timeout: 30000 }, async () => {
  const devices = await waitFor(
    async () => {
      const listed = await session.callValue(METHOD.ListConnectedDevices, []);
      return listed?.['0']?.GPIO ? listed : null;
    },
    { what: 'the board in the device list' },
  );
  assert.deepEqual(devices, { 0: { Name: 'Placa de teste', GPIO: '2,4,13' } });
});

test('an external output driven HIGH reaches the board as WRITE <pin> HIGH', { timeout: 30000 }, async () => {
  const source = await session.callValue(METHOD.CreateSource, []);
  const output = await session.callValue(METHOD.CreateOutput, []);
  const node = await session.callValue(METHOD.CreateNode, []);
  await session.callValue(METHOD.AttachNodeToOutput, [node, source]);
  await session.callValue(METHOD.AttachNodeToInput, [node, output, 0]);

  await session.callValue(METHOD.AssociateExternalOutput, [output, 0, 13]);
  await board.waitForCommand('MODE 13 OUT');
  await session.callValue(METHOD.SetSourceState, [source, 'HIGH']);
  await board.waitForCommand('WRITE 13 HIGH');
  assert.equal(await session.callValue(METHOD.ReadOutputState, [output]), 'HIGH');
});

test("an external source follows the board's reading", { timeout: 30000 }, async () => {
  const source = await session.callValue(METHOD.CreateSource, []);
  await session.callValue(METHOD.AssociateExternalSource, [source, 0, 4]);
  await board.waitForCommand('MODE 4 IN');
  await board.waitForCommand('READ 4');
  board.report(4, 'HIGH');
  await waitFor(async () => (await session.callValue(METHOD.ReadSourceState, [source])) === 'HIGH', { what: 'the source to read HIGH' });
});
