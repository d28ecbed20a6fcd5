// The window: maximised, titled, showing the page, and kept on the program's own page.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { By } from 'selenium-webdriver';

import { METHOD, colourSummary, decodePng, startSession, waitFor, x11 } from '../harness/index.mjs';

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session?.stop();
});

test('the window opens maximised, titled "Zintorel", and shows the page', { timeout: 60000 }, async () => {
  const window = await x11.waitForWindow('^Zintorel$');
  const states = await waitFor(
    async () => {
      const found = await x11.windowStates(window);
      return found.includes('_NET_WM_STATE_MAXIMIZED_VERT') && found.includes('_NET_WM_STATE_MAXIMIZED_HORZ') ? found : null;
    },
    { what: 'the maximised state' },
  );
  assert.ok(states.length >= 2);
  const screen = await x11.displayGeometry();
  const geometry = await x11.windowGeometry(window);
  assert.equal(geometry.width, screen.width);
  assert.ok(geometry.height >= screen.height - 80, `window ${geometry.height} high on a ${screen.height} screen`);

  assert.equal(await session.driver.getTitle(), 'Zintorel');
  // The first frames may still be blank while the page loads: wait for a drawn one.
  let picture;
  let summary;
  await waitFor(
    async () => {
      picture = decodePng(Buffer.from(await session.driver.takeScreenshot(), 'base64'));
      summary = colourSummary(picture);
      return summary.colours >= 3 && summary.otherShare > 0.005;
    },
    { what: 'a drawn page in the screenshot', timeoutMs: 20000, intervalMs: 250 },
  ).catch(() => {});
  assert.ok(picture.width >= 800 && picture.height >= 600, `screenshot ${picture.width}x${picture.height}`);
  assert.ok(summary.colours >= 3, `the screenshot holds ${summary.colours} colours`);
  assert.ok(summary.otherShare > 0.005, `only ${summary.otherShare} of the screenshot is drawn`);
});

test('the page cannot navigate the window away from the program', { timeout: 30000 }, async () => {
  await session.driver.executeScript("window.location.href = 'http://127.0.0.1:9/elsewhere'");
  // The refused load leaves the page as it was: its call function still answers.
  const answer = await session.call(METHOD.CreateNode, []);
  assert.equal(answer.ok, true);
  assert.equal(await session.driver.getCurrentUrl(), 'zintorel://app/');
});

test('an unknown file of the page is answered with 404', { timeout: 30000 }, async () => {
  const status = await session.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    Promise.all([fetch('/no-such-file.js'), fetch('/index.html')]).then((r) => done(r.map((x) => x.status)), (e) => done(String(e)));`);
  assert.deepEqual(status, [404, 200]);
});

test('a link to a new window opens the page in a window of its own, which closes on its own', { timeout: 60000 }, async () => {
  await session.driver.executeScript(`const link = document.createElement('a');
    link.id = 'e2e-tutorial'; link.href = '/assets/tutorial.html'; link.target = '_blank'; link.rel = 'noopener';
    link.textContent = 'Tutorial'; link.style.cssText = 'position:fixed;left:0;top:0;z-index:100000;padding:20px;background:#fff';
    document.body.appendChild(link);`);
  await session.driver.findElement(By.id('e2e-tutorial')).click();
  const tutorial = await x11.waitForWindow('tutorial');
  // The main window keeps its page.
  assert.equal(await session.driver.getCurrentUrl(), 'zintorel://app/');
  assert.equal((await x11.windowsNamed('^Zintorel$')).length, 1);

  // Closing it asks nothing and leaves the program running.
  await x11.requestClose(tutorial);
  await x11.waitForNoWindow('tutorial');
  assert.equal((await session.call(METHOD.CreateNode, [])).ok, true);
  await session.driver.executeScript("document.getElementById('e2e-tutorial').remove()");
});
