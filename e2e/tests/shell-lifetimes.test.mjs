// What the window's shell holds over time: tickets of a page that has gone, threads of answered close
// questions.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import { METHOD, startProgram, startSession, waitFor, x11 } from '../harness/index.mjs';

// Sends one raw message to the bridge, as the page's call function does, and returns its answer text.
function postRaw(driver, message) {
  return driver.executeAsyncScript(
    `const [message, done] = arguments;
     window.webkit.messageHandlers.zintorel.postMessage(message).then(done, (failure) => done('failed: ' + failure));`,
    message,
  );
}

// The process's thread count and address space (KiB), from /proc.
function processFigures(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const field = (name) => Number(status.match(new RegExp(`^${name}:\\s+(\\d+)`, 'm'))[1]);
  return { threads: field('Threads'), addressSpaceKiB: field('VmSize') };
}

test('the tickets of a page that loads anew are dropped', { timeout: 90000 }, async () => {
  const session = await startSession();
  try {
    const { driver } = session;
    // A call that may wait answers with a ticket; its answer waits for the page's "wait".
    const kept = JSON.parse(await postRaw(driver, `${METHOD.ListConnectedDevices}\t[]`));
    assert.equal(kept[0], 2);
    const orphan = JSON.parse(await postRaw(driver, `${METHOD.ListConnectedDevices}\t[]`));
    assert.equal(orphan[0], 2);
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.deepEqual(JSON.parse(await postRaw(driver, `wait ${kept[1]}`)), [0, {}]);

    await driver.navigate().refresh();
    await waitFor(() => driver.executeScript("return document.readyState === 'complete' && typeof window.ObfuscatedCall === 'function'"), {
      timeoutMs: 20000,
      what: 'the page loaded anew',
    });
    assert.deepEqual(JSON.parse(await postRaw(driver, `wait ${orphan[1]}`)), [1, `no call waits under the ticket ${orphan[1]}`]);
    // The new page's calls work as before.
    assert.deepEqual(await session.callValue(METHOD.ListConnectedDevices, []), {});
  } finally {
    await session.stop();
  }
});

test('answering "No" to the close question again and again leaves no thread behind', { timeout: 120000 }, async () => {
  const program = await startProgram();
  try {
    const window = await x11.waitForWindow('^Zintorel$');
    const answerNo = async () => {
      await x11.requestClose(window);
      await x11.pressKeys(await x11.waitForDialog(), 'alt+n');
      await x11.waitForNoDialog();
    };
    // The first questions start what GTK keeps for dialogs.
    for (let i = 0; i < 5; i++) await answerNo();
    const before = processFigures(program.pid);
    const answers = 35;
    for (let i = 0; i < answers; i++) await answerNo();
    const after = processFigures(program.pid);
    console.log(
      `after ${answers} "No" answers: threads ${before.threads} -> ${after.threads}, address space ${before.addressSpaceKiB} -> ${after.addressSpaceKiB} KiB`,
    );
    // A thread that has ended but is not joined is no longer counted, yet keeps its stack of 8 MiB or more
    // mapped: 35 of them add 280 MiB or more. The allowance leaves room for a memory arena that the allocator
    // may add for a new thread (64 MiB), once.
    assert.ok(after.addressSpaceKiB - before.addressSpaceKiB < 160 * 1024, `address space ${before.addressSpaceKiB} -> ${after.addressSpaceKiB} KiB`);
    assert.ok(after.threads <= before.threads + 3, `threads ${before.threads} -> ${after.threads}`);

    await x11.requestClose(window);
    await x11.pressKeys(await x11.waitForDialog(), 'Return');
    assert.equal((await program.exited).code, 0, program.output.text);
  } finally {
    await program.stop();
  }
});
