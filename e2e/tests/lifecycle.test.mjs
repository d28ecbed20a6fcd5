// Starting and ending the program: one instance at a time, the close question, the device port taken.

import assert from 'node:assert/strict';
import net from 'node:net';
import { test } from 'node:test';

import {
  DEVICE_PORT,
  METHOD,
  freshEnvironment,
  portIsOpen,
  removeEnvironment,
  startProgram,
  startSession,
  waitForPortClosed,
  x11,
} from '../harness/index.mjs';

const LOG_LINE = /^\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d /m;

test('a second start ends at once and the first goes on', { timeout: 90000 }, async () => {
  const session = await startSession();
  try {
    const source = await session.callValue(METHOD.CreateSource, []);
    const second = await startProgram({ environment: session.environment, waitForPort: false });
    const { code } = await second.exited;
    assert.equal(code, 0, second.output.text);
    assert.doesNotMatch(second.output.text, /device server/);

    assert.equal(await session.callValue(METHOD.ReadSourceState, [source]), 'LOW');
    assert.ok(await portIsOpen(DEVICE_PORT));
    assert.equal((await x11.windowsNamed('^Zintorel$')).length, 1);
  } finally {
    await session.stop();
  }
});

test('without a D-Bus session bus a second start ends all the same', { timeout: 90000 }, async () => {
  const environment = freshEnvironment();
  delete environment.env.DBUS_SESSION_BUS_ADDRESS;
  const first = await startProgram({ environment });
  try {
    await x11.waitForWindow('^Zintorel$');
    const second = await startProgram({ environment, waitForPort: false });
    assert.equal((await second.exited).code, 0, second.output.text);
    assert.equal(first.child.exitCode, null);
    assert.ok(await portIsOpen(DEVICE_PORT));
  } finally {
    await first.stop();
    await removeEnvironment(environment);
  }
});

test('closing asks first: "No" keeps the window, "Yes" ends the program with status 0', { timeout: 90000 }, async () => {
  const program = await startProgram();
  try {
    const window = await x11.waitForWindow('^Zintorel$');

    await x11.requestClose(window);
    await x11.pressKeys(await x11.waitForDialog(), 'alt+n');
    await x11.waitForNoDialog();
    assert.deepEqual(await x11.windowsNamed('^Zintorel$'), [window]);
    assert.equal(program.child.exitCode, null);
    assert.ok(await portIsOpen(DEVICE_PORT));

    await x11.requestClose(window);
    await x11.pressKeys(await x11.waitForDialog(), 'Return');
    const { code } = await program.exited;
    assert.equal(code, 0, program.output.text);
    assert.match(program.output.text, LOG_LINE);
    assert.match(program.output.text, /device server stopping/);
    await waitForPortClosed(DEVICE_PORT);
  } finally {
    await program.stop();
  }
});

test('with the device port taken the program ends with status 1 and a fatal line', { timeout: 90000 }, async () => {
  await waitForPortClosed(DEVICE_PORT, 60000);
  const blocker = net.createServer();
  await new Promise((resolve) => blocker.listen(DEVICE_PORT, resolve));
  try {
    const program = await startProgram({ waitForPort: false });
    const { code } = await program.exited;
    assert.equal(code, 1, program.output.text);
    const fatal = program.output.text.split('\n').filter((line) => LOG_LINE.test(line) && /fail/i.test(line));
    assert.equal(fatal.length, 1, program.output.text);
    assert.match(fatal[0], /in use|taken|bind/i);
  } finally {
    await new Promise((resolve) => blocker.close(resolve));
  }
});
