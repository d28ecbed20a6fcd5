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

test('calls made together answer each to its own promise, a dialog among them holding none of the others', { timeout: 60000 }, async () => {
  const pending = session.driver.executeAsyncScript(
    `const [M, done] = arguments;
     const settled = (promise) => promise.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }));
     const call = (index, args, timeoutMs) => settled(window.ObfuscatedCall(index, args, timeoutMs));
     // One turn of the page: the dialog first, so that every later call completes before it.
     const dialog = call(M.OpenFileDialog, []);
     const early = Promise.all([
       call(M.CreateNode, []),
       call(M.OpenFileDialog, [], 300),
       call(M.LinkNodes, [1000000, 1000001]),
       call(M.CreateSource, []),
       call(M.ReadSourceState, ['one']),
       call(M.CreateNode, [], 5000),
     ]);
     early.then(async (answers) => {
       const [node, source] = [answers[0].value, answers[3].value];
       const reads = await Promise.all([call(M.ReadNodeState, [node]), call(M.ReadSourceState, [source])]);
       window.__dialog = dialog;
       done({ answers, reads });
     });`,
    METHOD,
  );
  const chooser = await x11.waitForDialog();
  const { answers, reads } = await pending;
  const [node, timedOut, link, source, badRead, laterNode] = answers;
  assert.equal(node.ok, true);
  assert.equal(typeof node.value, 'number');
  assert.deepEqual(timedOut, { ok: false, error: `call ${METHOD.OpenFileDialog} timed out after 300 ms` });
  assert.equal(link.ok, false);
  assert.equal(typeof link.error, 'string');
  assert.equal(source.ok, true);
  assert.ok(source.value > node.value, 'the source is made after the first node');
  assert.equal(badRead.ok, false);
  assert.match(badRead.error, /ReadSourceState/);
  assert.ok(laterNode.value > source.value, 'the second node is made after the source');
  assert.deepEqual(reads, [
    { ok: true, value: 'UNKNOWN' },
    { ok: true, value: 'LOW' },
  ]);

  // Both dialogs were asked for; each answers its own call once cancelled.
  await x11.pressKeys(chooser, 'Escape');
  await x11.pressKeys(await x11.waitForDialog(), 'Escape');
  await x11.waitForNoDialog();
  const dialog = await session.driver.executeAsyncScript('window.__dialog.then(arguments[0])');
  assert.equal(dialog.ok, false);
  assert.equal(typeof dialog.error, 'string');
});

test('arguments nested a million deep are refused, and the program goes on', { timeout: 60000 }, async () => {
  // Straight to the message handler: the page's own JSON encoder gives up long before that depth.
  const answer = await session.driver.executeAsyncScript(
    `const [index, done] = arguments;
     const depth = 1000000;
     const message = index + '\\t[' + '['.repeat(depth) + ']'.repeat(depth) + ']';
     window.webkit.messageHandlers.zintorel.postMessage(message).then(done, (error) => done('rejected: ' + error));`,
    METHOD.ReadNodeState,
  );
  const [kind, error] = JSON.parse(answer);
  assert.equal(kind, 1);
  assert.match(error, /got an array/);
  assert.equal(typeof (await session.callValue(METHOD.CreateNode, [])), 'number');
});
