// The program's windows under the test display, through xdotool and xprop.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { waitFor } from './wait.mjs';

const run = promisify(execFile);

async function xdotool(...args) {
  const { stdout } = await run('xdotool', args, { timeout: 10000 });
  return stdout.trim();
}

// The ids of the visible windows whose title matches the pattern (an extended regular expression).
export async function windowsNamed(pattern) {
  try {
    const out = await xdotool('search', '--onlyvisible', '--name', pattern);
    return out ? out.split('\n') : [];
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

export async function waitForWindow(pattern, timeoutMs = 20000) {
  const ids = await waitFor(
    async () => {
      const found = await windowsNamed(pattern);
      return found.length > 0 ? found : null;
    },
    { timeoutMs, what: `a window named ${pattern}` },
  );
  return ids[ids.length - 1];
}

export async function waitForNoWindow(pattern, timeoutMs = 20000) {
  await waitFor(async () => (await windowsNamed(pattern)).length === 0, { timeoutMs, what: `no window named ${pattern}` });
}

export async function windowGeometry(id) {
  const out = await xdotool('getwindowgeometry', '--shell', id);
  const values = Object.fromEntries(out.split('\n').map((line) => line.split('=')));
  return { x: Number(values.X), y: Number(values.Y), width: Number(values.WIDTH), height: Number(values.HEIGHT) };
}

export async function displayGeometry() {
  const [width, height] = (await xdotool('getdisplaygeometry')).split(' ').map(Number);
  return { width, height };
}

// The window manager's state atoms of the window (for example _NET_WM_STATE_MAXIMIZED_VERT).
export async function windowStates(id) {
  const { stdout } = await run('xprop', ['-id', id, '_NET_WM_STATE'], { timeout: 10000 });
  return (
    stdout
      .split('=')[1]
      ?.split(',')
      .map((atom) => atom.trim())
      .filter(Boolean) ?? []
  );
}

// Presses keys in the window as a user would, after giving it the focus.
export async function pressKeys(id, ...keys) {
  await xdotool('windowactivate', '--sync', id);
  await xdotool('key', '--clearmodifiers', ...keys);
}

// Asks the window to close, as its close button does (the window manager's Alt+F4).
export async function requestClose(id) {
  await pressKeys(id, 'alt+F4');
}

// The program's dialogs: its visible windows other than the main window, which is titled "Zintorel".
export async function dialogs() {
  const main = await windowsNamed('^Zintorel$');
  return (await windowsNamed('.')).filter((id) => !main.includes(id));
}

export async function waitForDialog(timeoutMs = 20000) {
  const found = await waitFor(
    async () => {
      const open = await dialogs();
      return open.length > 0 ? open : null;
    },
    { timeoutMs, what: 'a dialog' },
  );
  return found[found.length - 1];
}

export async function waitForNoDialog(timeoutMs = 20000) {
  await waitFor(async () => (await dialogs()).length === 0, { timeoutMs, what: 'every dialog to close' });
}

// Types the text into the window as a user would.
export async function typeText(id, text) {
  await xdotool('windowactivate', '--sync', id);
  await xdotool('type', '--clearmodifiers', '--delay', '5', text);
}
