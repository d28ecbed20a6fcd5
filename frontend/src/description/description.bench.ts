// Speed of the editor's bookkeeping on a large drawing, without a renderer: run with `npm run bench`.
import { bench, describe, vi } from 'vitest';
import { installFakeBackend, settle } from '../testing/fakeBackend';
import { makeTestCanvas } from '../testing/testCanvas';
import { CircuitFile } from '../files/CircuitFile';
import { WireNode } from '../wires/WireNode';

vi.spyOn(console, 'log').mockImplementation(() => {});
vi.spyOn(console, 'debug').mockImplementation(() => {});

/** A chain of `size` NOT gates, each joined to the next by a wire, the wires linked in pairs. */
function chain(size: number) {
  const components = [];
  const nodes = [];
  const connections = [];
  const node_links = [];
  for (let i = 0; i < size; i++) {
    components.push({ id: `g${i}`, type: 'NOT', position: { x: i * 150, y: 0 } });
    nodes.push({
      id: `w${i}`,
      points: [
        { x: i * 150 + 100, y: 40 },
        { x: i * 150 + 150, y: 40 },
      ],
    });
    connections.push({ node: `w${i}`, component: `g${i}`, type: 'OUTPUT', index: 0 });
    if (i + 1 < size) connections.push({ node: `w${i}`, component: `g${i + 1}`, type: 'INPUT', index: 0 });
    if (i % 2 === 1) node_links.push([`w${i - 1}`, `w${i}`]);
  }
  return { circuit_name: 'chain', nodes, components, connections, node_links };
}

for (const size of [100, 1000]) {
  describe(`${size} gates and ${size} wires`, async () => {
    installFakeBackend();
    const plain = chain(size);
    const canvas = makeTestCanvas(CircuitFile.createFrom(plain));
    await settle();
    canvas.manager.destroy();

    bench('rebuild of the opened circuit', () => {
      const rebuilt = makeTestCanvas(CircuitFile.createFrom(structuredClone(plain)));
      rebuilt.manager.destroy();
    });
    bench('circuit description', () => {
      canvas.manager.generateCircuitDescription();
    });
    bench('end-point tests of one new wire', () => {
      const wire = new WireNode({ x: 100, y: 40 }, { x: size * 150, y: 300 });
      canvas.manager.addToCanvas(wire, { x: 0, y: 0 }, true);
      canvas.manager.removeFromCanvas(wire);
    });
  });
}
