// The harness of the end-to-end tests; see ../README.md.

export { ScriptedBoard } from './board.mjs';
export { colourSummary, decodePng } from './png.mjs';
export { freePort, portIsOpen, waitForPortClosed, waitForPortOpen } from './ports.mjs';
export { DEVICE_PORT, callInPage, freshEnvironment, programPath, repositoryRoot, startProgram, startSession } from './program.mjs';
export { waitFor } from './wait.mjs';
export * as x11 from './x11.mjs';
export { METHOD } from './methods.mjs';
export { TAP_CALLS } from './tap.mjs';
