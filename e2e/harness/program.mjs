// Starting the real program: directly (for exit codes and the close question) or through WebKitWebDriver
// (for a WebDriver session on its page). Every start gets a fresh single-instance state and fresh data
// folders, so a test never sees what an earlier one left.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { Builder } from 'selenium-webdriver';

import { freePort, waitForPortClosed, waitForPortOpen } from './ports.mjs';
import { waitFor } from './wait.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repositoryRoot = path.resolve(here, '..', '..');
export const DEVICE_PORT = 5000;
// How long a start waits for port 5000 to be free (an earlier program may still be ending).
const PORT_WAIT_MS = 60000;

export function programPath() {
  return process.env.ZINTOREL_PROGRAM ?? path.join(repositoryRoot, 'build', 'dev', 'app', 'zintorel');
}

// An environment of its own for one program: its runtime folder (which holds the single-instance lock) and
// data folders under a new temporary folder.
export function freshEnvironment() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zintorel-e2e-'));
  const runtime = path.join(home, 'runtime');
  fs.mkdirSync(runtime, { mode: 0o700 });
  for (const folder of ['cache', 'config', 'data']) fs.mkdirSync(path.join(home, folder));
  return {
    folder: home,
    env: {
      ...process.env,
      XDG_RUNTIME_DIR: runtime,
      XDG_CACHE_HOME: path.join(home, 'cache'),
      XDG_CONFIG_HOME: path.join(home, 'config'),
      XDG_DATA_HOME: path.join(home, 'data'),
      NO_AT_BRIDGE: '1',
    },
  };
}

// Folders of environments that the harness made itself: removed when a test stops its program, and in any
// case when the test file's process ends.
const ownedFolders = new Set();
process.on('exit', () => {
  for (const folder of ownedFolders) fs.rmSync(folder, { recursive: true, force: true });
});

function ownEnvironment() {
  const environment = freshEnvironment();
  ownedFolders.add(environment.folder);
  return environment;
}

function removeOwned(environment) {
  if (!ownedFolders.delete(environment.folder)) return;
  return removeEnvironment(environment);
}

// The processes still running in an environment: the web engine's helper processes of a program that has
// ended outlive it for a moment and keep writing into its cache folder.
function processesOf(environment) {
  const mark = `XDG_RUNTIME_DIR=${environment.env.XDG_RUNTIME_DIR}\0`;
  const pids = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    try {
      if (`${fs.readFileSync(`/proc/${entry}/environ`, 'latin1')}\0`.includes(mark)) pids.push(Number(entry));
    } catch {
      // gone, or not ours to read
    }
  }
  return pids;
}

// Removes an environment's folders once every process that still runs in it has ended (those left after
// 10 s are killed).
export async function removeEnvironment(environment) {
  const ended = await waitFor(() => processesOf(environment).length === 0, { timeoutMs: 10000 }).then(
    () => true,
    () => false,
  );
  if (!ended) {
    for (const pid of processesOf(environment)) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // gone meanwhile
      }
    }
    await waitFor(() => processesOf(environment).length === 0, { timeoutMs: 10000, what: 'the processes of a stopped program' });
  }
  fs.rmSync(environment.folder, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
}

// Gathers a child's output as text and lets a test wait for a line.
class OutputLog {
  constructor(...streams) {
    this.text = '';
    for (const stream of streams) {
      stream.setEncoding('utf8');
      stream.on('data', (chunk) => {
        this.text += chunk;
        if (process.env.E2E_VERBOSE) process.stderr.write(chunk);
      });
    }
  }

  async waitFor(pattern, timeoutMs = 15000) {
    return waitFor(() => pattern.test(this.text), { timeoutMs, what: `output matching ${pattern}` });
  }
}

function exitOf(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) resolve({ code: child.exitCode, signal: child.signalCode });
    else child.once('exit', (code, signal) => resolve({ code, signal }));
  });
}

async function endProcess(pid, exited) {
  if (!pid) return;
  try {
    process.kill(pid, 'SIGTERM');
  } catch {
    return; // gone already
  }
  const gone = await Promise.race([exited, new Promise((resolve) => setTimeout(() => resolve(false), 5000))]);
  if (gone === false) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // gone meanwhile
    }
  }
}

// The program started by the test itself, in a fresh environment unless it is given one (which the caller
// then removes).
export async function startProgram({ environment, waitForPort = true } = {}) {
  environment ??= ownEnvironment();
  if (waitForPort) await waitForPortClosed(DEVICE_PORT, PORT_WAIT_MS);
  const child = spawn(programPath(), [], { env: environment.env, stdio: ['ignore', 'pipe', 'pipe'] });
  const output = new OutputLog(child.stdout, child.stderr);
  const exited = exitOf(child);
  const program = {
    child,
    pid: child.pid,
    environment,
    output,
    exited,
    async stop() {
      await endProcess(child.pid, exited);
      await exited;
      await waitForPortClosed(DEVICE_PORT);
      await removeOwned(environment);
    },
  };
  if (waitForPort) {
    await Promise.race([
      waitForPortOpen(DEVICE_PORT),
      exited.then(({ code }) => {
        throw new Error(`the program ended with status ${code} before serving:\n${output.text}`);
      }),
    ]);
  }
  return program;
}

/** The child processes of a process, from every one of its threads; none once it has gone. */
export function childPids(pid) {
  try {
    const tasks = fs.readdirSync(`/proc/${pid}/task`);
    return tasks.flatMap((task) => fs.readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').split(' ').filter(Boolean).map(Number));
  } catch {
    return [];
  }
}

// The program started by WebKitWebDriver, with a WebDriver session on its page once the page has loaded and
// its call function exists.
export async function startSession({ environment } = {}) {
  environment ??= ownEnvironment();
  await waitForPortClosed(DEVICE_PORT, PORT_WAIT_MS);
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], { env: environment.env, stdio: ['ignore', 'pipe', 'pipe'] });
  const output = new OutputLog(driverProcess.stdout, driverProcess.stderr);
  const driverExited = exitOf(driverProcess);
  await waitForPortOpen(port);

  const capabilities = {
    browserName: 'Zintorel',
    'webkitgtk:browserOptions': { binary: programPath(), args: [] },
  };
  const driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();
  const programPid = childPids(driverProcess.pid)[0];
  await driver.manage().setTimeouts({ script: 30000 });
  await waitFor(() => driver.executeScript("return document.readyState === 'complete' && typeof window.ObfuscatedCall === 'function'"), {
    timeoutMs: 20000,
    what: 'the page and its call function',
  });

  const session = {
    driver,
    environment,
    output,
    programPid,
    // Runs window.ObfuscatedCall(index, args[, timeoutMs]) in the page: { ok: true, value } or
    // { ok: false, error } with the rejection's value.
    call: (index, args, timeoutMs) => callInPage(driver, index, args, timeoutMs),
    // Resolves with the value or throws an Error carrying the rejection's text.
    async callValue(index, args, timeoutMs) {
      const answer = await callInPage(driver, index, args, timeoutMs);
      if (!answer.ok) throw new Error(`call ${index} failed: ${answer.error}`);
      return answer.value;
    },
    async stop() {
      await Promise.race([driver.quit().catch(() => {}), new Promise((resolve) => setTimeout(resolve, 5000))]);
      await endProcess(driverProcess.pid, driverExited);
      if (programPid && fs.existsSync(`/proc/${programPid}`)) {
        const gone = waitFor(() => !fs.existsSync(`/proc/${programPid}`), { timeoutMs: 10000 }).catch(() => false);
        await endProcess(programPid, gone);
      }
      await waitForPortClosed(DEVICE_PORT);
      await removeOwned(environment);
    },
  };
  return session;
}

export async function callInPage(driver, index, args, timeoutMs) {
  return driver.executeAsyncScript(
    `const [index, args, timeoutMs, done] = arguments;
     const call = timeoutMs === null ? window.ObfuscatedCall(index, args) : window.ObfuscatedCall(index, args, timeoutMs);
     call.then((value) => done({ ok: true, value: value === undefined ? null : value }),
               (error) => done({ ok: false, error, errorType: typeof error }));`,
    index,
    args,
    timeoutMs ?? null,
  );
}
