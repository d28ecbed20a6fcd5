// The call bridge: calls reach the back end and answer; failures reject with their text.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { METHOD, startSession, x11 } from '../harness/index.mjs';

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session?.stop();
});

test('a call reaches the back end and returns its result', { timeout: 30000 }, async () => {
  const source = await session.callValue(METHOD.CreateSource, []);
  assert.equal(typeof source, 'number');
  assert.equal(await session.callValue(METHOD.ReadSourceState, [source]), 'LOW');
  // A method without a result resolves with null.
  assert.equal(await session.callValue(METHOD.SetSourceState, [source, 'HIGH']), null);
  assert.equal(await session.callValue(METHOD.ReadSourceState, [source]), 'HIGH');
});

test('a failing call rejects with the error text', { timeout: 30000 }, async () => {
  const answer = await session.call(METHOD.LinkNodes, [1000000, 1000001]);
  assert.equal(answer.ok, false);
  assert.equal(answer.errorType, 'string');
  assert.ok(answer.error.length > 0);
});

test('calls that do not fit a method reject without reaching it', { timeout: 30000 }, async () => {
  const cases = [
    [METHOD.ReadNodeState, [1, 2]],
    [METHOD.CreateSource, [1]],
    [METHOD.ReadNodeState, ['one']],
    [Object.keys(METHOD).length, []],
    [-1, []],
    [1.5, []],
  ];
  for (const [index, args] of cases) {
    const answer = await session.call(index, args);
    assert.equal(answer.ok, false, `call ${index} with ${JSON.stringify(args)}`);
    assert.equal(answer.errorType, 'string');
    assert.ok(answer.error.length > 0);
  }
});

test('arguments that are no JSON reject the promise', { timeout: 30000 }, async () => {
  const answer = await session.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    window.ObfuscatedCall(${METHOD.ReadNodeState}, [1n]).then((value) => done({ ok: true, value }), (error) => done({ ok: false, error, type: typeof error }));`);
  assert.equal(answer.ok, false);
  assert.equal(answer.type, 'string');
});

test('a time-out rejects while the call waits for a dialog, and other calls go on meanwhile', { timeout: 60000 }, async () => {
  const timedOut = await session.call(METHOD.OpenFileDialog, [], 300);
  assert.equal(timedOut.ok, false);
  assert.match(timedOut.error, /timed out/);

  // The open dialog holds only its own call's thread.
  const chooser = await x11.waitForDialog();
  assert.equal(typeof (await session.callValue(METHOD.CreateNode, [])), 'number');
  await x11.pressKeys(chooser, 'Escape');
  await x11.waitForNoDialog();

  // A cancelled dialog ends its call with a failure's text.
  const pending = session.call(METHOD.OpenFileDialog, []);
  await x11.pressKeys(await x11.waitForDialog(), 'Escape');
  const cancelled = await pending;
  assert.equal(cancelled.ok, false);
  assert.equal(cancelled.errorType, 'string');
});
