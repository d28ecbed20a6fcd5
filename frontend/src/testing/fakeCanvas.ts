import { CircuitFile } from '../files/CircuitFile';

/** What the stand-in canvas of the page tests was given and what it answers. */
export const fakeCanvas = {
  givenCircuit: undefined as CircuitFile | undefined,
  /** When set, the canvas reports this rebuild failure as soon as it is built. */
  rebuildFailure: undefined as Error | undefined,
  description: (): CircuitFile | undefined =>
    CircuitFile.createFrom({ circuit_name: '', nodes: [], components: [], connections: [], node_links: [] }),
};
