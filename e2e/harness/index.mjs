// The harness of the end-to-end tests; see ../README.md.

export { ScriptedBoard } from './board.mjs';
export { median, programList } from './bench.mjs';
export { READ_METHODS, chooseInDialog, editor, startEditor, typeIntoChooser } from './editor.mjs';
export { colourSummary, decodePng } from './png.mjs';
export { freePort, portIsOpen, waitForPortClosed, waitForPortOpen } from './ports.mjs';
export {
  DEVICE_PORT,
  callInPage,
  childPids,
  freshEnvironment,
  programPath,
  removeEnvironment,
  repositoryRoot,
  startProgram,
  startSession,
} from './program.mjs';
export { waitFor } from './wait.mjs';
export * as x11 from './x11.mjs';
// Written by the build from the back end's table of bound methods (e2e/run.sh brings it up to date).
export { METHOD } from './boundMethods.generated.mjs';
export { TAP_CALLS } from './tap.mjs';
