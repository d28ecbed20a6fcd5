import { beforeEach, describe, expect, it } from 'vitest';
import { CircuitFile } from '../files/CircuitFile';
import { circuitStore } from './circuitStore.svelte';

describe('circuitStore', () => {
  beforeEach(() => circuitStore.clear());

  it('keeps the very circuit it is given and clears the unsaved flag', () => {
    const circuit = CircuitFile.createFrom({ circuit_name: 'c', nodes: [], components: [], connections: [], node_links: [] });
    circuitStore.setChanged();
    circuitStore.setCircuitLoaded('/tmp/c.ztl', circuit);
    expect(circuitStore.filename).toBe('/tmp/c.ztl');
    expect(circuitStore.circuitLoaded).toBe(circuit);
    expect(circuitStore.isChanged).toBe(false);
    circuitStore.setChanged();
    expect(circuitStore.isChanged).toBe(true);
  });
});
