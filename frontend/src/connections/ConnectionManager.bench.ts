// Speed of the attachment records and link groups on a large drawing: run with `npm run bench`.
import { bench, describe, vi } from 'vitest';
import { backend, settle } from '../testing/recordingBackend';
import { ConnectionManager } from './ConnectionManager';
import { WireNode } from '../wires/WireNode';
import { createAndGate } from '../elements/GateElement';

vi.mock('../backend/backendBindings', async () => (await import('../testing/recordingBackend')).bindings);
vi.spyOn(console, 'log').mockImplementation(() => {});

for (const size of [100, 1000]) {
  describe(`${size} wires`, () => {
    const wires = Array.from({ length: size }, () => new WireNode({ x: 0, y: 0 }, { x: 10, y: 0 }));
    const gates = Array.from({ length: size }, () => createAndGate());

    bench('links: pairs first, then the pairs joined into one group', async () => {
      backend.reset();
      const manager = new ConnectionManager();
      const links = [];
      for (let i = 0; i + 1 < size; i += 2) links.push(manager.addNodesConnection(wires[i], wires[i + 1]));
      for (let i = 1; i + 1 < size; i += 2) links.push(manager.addNodesConnection(wires[i], wires[i + 1]));
      await Promise.all(links);
    });

    bench('two attachments a wire, then every wire deleted (one detach a record)', async () => {
      backend.reset();
      const manager = new ConnectionManager();
      const attached = [];
      for (let i = 0; i < size; i++) {
        attached.push(manager.addConnection(wires[i], gates[i].output));
        attached.push(manager.addConnection(wires[i], gates[(i + 1) % size].inputs[0]));
      }
      await Promise.all(attached);
      await Promise.all(wires.map((wire) => manager.removeAllNodeConnections(wire)));
      await settle();
    });
  });
}
