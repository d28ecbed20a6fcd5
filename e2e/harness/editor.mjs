// Steps in the editor page as a user takes them, over a session's WebDriver: buttons, the palette, wires,
// the rendering application's scene, screen pixels, the file choosers and a recorder of the page's calls.

import assert from 'node:assert/strict';

import { Origin } from 'selenium-webdriver';

import { METHOD } from './boundMethods.generated.mjs';
import { decodePng } from './png.mjs';
import { startSession } from './program.mjs';
import { TAP_CALLS } from './tap.mjs';
import { waitFor } from './wait.mjs';
import * as x11 from './x11.mjs';

/** The level reads, which the page sends on every poll: the recorder leaves them out. */
export const READ_METHODS = [METHOD.ReadNodeState, METHOD.ReadOutputState, METHOD.ReadSourceState];

/** A viewport point for selenium's pointer actions, on whole pixels. */
const at = (x, y) => ({ origin: Origin.VIEWPORT, x: Math.round(x), y: Math.round(y) });

/**
 * Types a path into the file chooser's field (`ctrl+a` for the save dialog's name, `ctrl+l` for the open
 * dialog's location) and accepts it. The location field completes names while it reads the folder and may
 * take a Return for that, as it would a user's; with `untilClosed` Return is pressed until the chooser closes.
 */
export async function typeIntoChooser(text, field = 'ctrl+a', { untilClosed = false } = {}) {
  const chooser = await x11.waitForDialog();
  await x11.pressKeys(chooser, field);
  await x11.typeText(chooser, text);
  for (let attempt = 0; attempt < 5; attempt++) {
    await x11.pressKeys(chooser, 'Return');
    if (!untilClosed) return;
    const closed = await x11.waitForNoDialog(2000).then(
      () => true,
      () => false,
    );
    if (closed) return;
  }
  throw new Error('the chooser did not take the typed path');
}

/** Types a path into the file chooser and accepts it, until the chooser has closed. */
export const chooseInDialog = (file, field) => typeIntoChooser(file, field, { untilClosed: true });

/** The editor steps over one WebDriver. */
export function editor(driver) {
  // Runs a script over the rendering application's scene: `scene.cards` (the palette cards with their labels
  // and screen centres), `scene.placed` (the containers of the placed parts and wires, in placement order,
  // with their screen bounds and the texts they hold), `scene.screen`, `scene.app`.
  const scene = (body, ...args) =>
    driver.executeScript(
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

  async function clickButton(label) {
    const button = await waitFor(
      () => driver.executeScript(`return [...document.querySelectorAll('button')].find((b) => b.textContent.includes(arguments[0])) ?? null`, label),
      { what: `the button "${label}"` },
    );
    await button.click();
  }

  const clickAt = (point) => driver.actions().move(at(point.x, point.y)).press().release().perform();

  // Drags the palette card with this label to the screen point; the part lands centred there. Returns the
  // part's index among the placed elements.
  async function dropPart(label, x, y) {
    const before = await scene('return scene.placed.length');
    const card = await scene('return scene.cards.find((c) => c.label === arguments[0])', label);
    assert.ok(card, `a card "${label}"`);
    await driver
      .actions()
      .move(at(card.x, card.y))
      .press()
      .move(at((card.x + x) / 2, (card.y + y) / 2))
      .move(at(x, y))
      .release()
      .perform();
    await waitFor(() => scene('return scene.placed.length === arguments[0]', before + 1), { what: `the dropped "${label}"` });
    return before;
  }

  // The screen point of a place in a part (a terminal, a knob), from the part's place and scale now.
  async function terminalAt(index, dx, dy) {
    const part = await scene('return scene.placed[arguments[0]]', index);
    return { x: part.x + dx * part.scale, y: part.y + dy * part.scale };
  }

  // Draws one wire with the "Nó" tool: a click on the tool's button, then on both ends; waits for the wire.
  async function drawWire(from, to) {
    const count = await scene('return scene.placed.length');
    await clickAt(await scene('return { x: scene.screen.width / 2 - 200 + 25, y: 55 }'));
    await clickAt(from);
    await clickAt(to);
    await waitFor(() => scene('return scene.placed.length === arguments[0]', count + 1), { what: 'the drawn wire' });
  }

  // The colour of a screen pixel, as "r,g,b".
  async function pixel(point) {
    const picture = decodePng(Buffer.from(await driver.takeScreenshot(), 'base64'));
    const i = (Math.round(point.y) * picture.width + Math.round(point.x)) * picture.channels;
    return String([picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2]]);
  }

  // The Home button pressed: its question, checked for its text, to accept or dismiss.
  async function homeQuestion() {
    await driver.findElement({ css: '.btn-logo' }).click();
    const alert = await waitFor(
      () =>
        driver
          .switchTo()
          .alert()
          .catch(() => null),
      { what: 'the Home question' },
    );
    assert.equal(await alert.getText(), 'As alterações não foram salvas. Descartar?');
    return alert;
  }

  // The Home button and its question accepted: back on the start page.
  async function leaveEditor() {
    await (await homeQuestion()).accept();
    await waitFor(() => driver.executeScript(`return document.querySelector('.home-container') !== null`), { what: 'the start page' });
  }

  // Every call the page makes (but the level reads) and every answer, in the order they happen, kept in
  // `window.__calls`. The page's call function cannot be replaced, so the recorder sits on the native message
  // handler beneath it.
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
      READ_METHODS,
    );
  }

  const clearCalls = () => driver.executeScript('window.__calls.length = 0');
  const calls = () => driver.executeScript('return window.__calls.slice()');
  const sent = async (index) => (await calls()).filter((entry) => entry.kind === 'call' && entry.index === index).map((entry) => entry.args);
  const answers = async (index) => (await calls()).filter((entry) => entry.kind === 'answer' && entry.index === index).map((entry) => entry.value);

  // The ids that the back end gave the parts of the first `count` create calls of this method since the
  // recorder was last cleared.
  const createdIds = (method, count) =>
    waitFor(
      async () => {
        const values = await answers(method);
        return values.length >= count ? values.slice(0, count) : null;
      },
      { what: `${count} answers of create call ${method}` },
    );
  // The id of the part that the nth create call of this method made.
  const createdId = async (method, nth = 0) => (await createdIds(method, nth + 1))[nth];

  return {
    scene,
    clickButton,
    clickAt,
    dropPart,
    terminalAt,
    drawWire,
    pixel,
    homeQuestion,
    leaveEditor,
    installRecorder,
    clearCalls,
    calls,
    sent,
    answers,
    createdIds,
    createdId,
  };
}

/**
 * Starts a session with its window at this size, opens a new circuit, waits for the palette and installs the
 * calls recorder: the start of a file whose tests place parts and wires. A failed start stops the session.
 */
export async function startEditor({ width, height }) {
  const session = await startSession();
  const { driver } = session;
  const page = editor(driver);
  try {
    await driver.manage().window().setRect({ x: 0, y: 0, width, height });
    await page.clickButton('Novo Circuito');
    await waitFor(() => page.scene('return scene.cards.length === 11'), { what: 'the palette' });
    await page.installRecorder();
  } catch (error) {
    await session.stop();
    throw error;
  }
  return { session, driver, page };
}
