// The file dialogs as the back end uses them: the save dialog adds ".ztl" to a typed name without an
// extension and asks before replacing a file; the open dialog hands back the chosen file.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { METHOD, startSession, typeIntoChooser, x11 } from '../harness/index.mjs';

const CIRCUIT = { circuit_name: 'Meu circuito', nodes: [], components: [], connections: [], node_links: [] };

let session;
let folder;
before(async () => {
  session = await startSession();
  folder = fs.mkdtempSync(path.join(session.environment.folder, 'circuits-'));
});
after(async () => {
  await session?.stop();
});

test('saving a name without an extension writes a .ztl file, and opening it reads it back', { timeout: 60000 }, async () => {
  const saving = session.call(METHOD.SaveFileDialog, ['Meu circuito', CIRCUIT]);
  await typeIntoChooser(path.join(folder, 'primeiro'), 'ctrl+a', { untilClosed: true });
  const saved = await saving;
  assert.equal(saved.ok, true, saved.error);
  assert.equal(saved.value, path.join(folder, 'primeiro.ztl'));
  assert.ok(fs.existsSync(saved.value));
  await x11.waitForNoDialog();

  const opening = session.call(METHOD.OpenFileDialog, []);
  await typeIntoChooser(saved.value, 'ctrl+l', { untilClosed: true });
  const opened = await opening;
  assert.equal(opened.ok, true, opened.error);
  assert.equal(opened.value.Filename, 'primeiro.ztl');
  assert.equal(opened.value.Circuit.circuit_name, 'Meu circuito');
});

test('saving over an existing file asks first; "No" goes back to the chooser', { timeout: 60000 }, async () => {
  const target = path.join(folder, 'existente.ztl');
  fs.writeFileSync(target, 'old');
  const saving = session.call(METHOD.SaveFileDialog, ['x', CIRCUIT]);
  await typeIntoChooser(path.join(folder, 'existente'));

  // The question over the chooser: "No" keeps the file and the chooser.
  const question = await x11.waitForWindow('^Substituir arquivo$');
  await x11.pressKeys(question, 'Return');
  await x11.waitForNoWindow('^Substituir arquivo$');
  assert.equal(fs.readFileSync(target, 'utf8'), 'old');
  assert.ok((await x11.dialogs()).length >= 1, 'the chooser stays open');

  // Accepting again and answering "Yes" replaces it.
  const chooser = await x11.waitForDialog();
  await x11.pressKeys(chooser, 'Return');
  await x11.pressKeys(await x11.waitForWindow('^Substituir arquivo$'), 'alt+s');
  const saved = await saving;
  assert.equal(saved.ok, true, saved.error);
  assert.equal(saved.value, target);
  assert.notEqual(fs.readFileSync(target, 'utf8'), 'old');
});
