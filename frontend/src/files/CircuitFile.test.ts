import { describe, expect, it } from 'vitest';
import { CircuitFile } from './CircuitFile';
import { ComponentFileRepr } from './ComponentFileRepr';
import { ConnectionFileRepr } from './ConnectionFileRepr';
import { NodeFileRepr } from './NodeFileRepr';
import { Point } from './Point';

const plain = {
  circuit_name: 'Somador',
  nodes: [
    {
      id: 'w1',
      points: [
        { x: 0, y: 0.5 },
        { x: 10, y: 20 },
      ],
    },
  ],
  components: [{ id: 'c1', type: 'AND', position: { x: 100, y: 200 } }],
  connections: [{ node: 'w1', component: 'c1', type: 'INPUT', index: 1 }],
  node_links: [['w1', 'w2']],
};

describe('CircuitFile', () => {
  it('turns nested records into instances of their classes, keeping order and values', () => {
    const circuit = CircuitFile.createFrom(plain);
    expect(circuit).toBeInstanceOf(CircuitFile);
    expect(circuit.nodes![0]).toBeInstanceOf(NodeFileRepr);
    expect(circuit.nodes![0].points[1]).toBeInstanceOf(Point);
    expect(circuit.components![0]).toBeInstanceOf(ComponentFileRepr);
    expect(circuit.components![0].position).toBeInstanceOf(Point);
    expect(circuit.connections![0]).toBeInstanceOf(ConnectionFileRepr);
    expect(JSON.parse(JSON.stringify(circuit))).toEqual(plain);
    expect(Object.keys(circuit)).toEqual(['circuit_name', 'nodes', 'components', 'connections', 'node_links']);
  });

  it('reads a JSON text like the plain object', () => {
    expect(new CircuitFile(JSON.stringify(plain))).toEqual(CircuitFile.createFrom(plain));
  });

  it('copies node_links unchanged and takes absent or null lists over as they are', () => {
    expect(CircuitFile.createFrom(plain).node_links).toBe(plain.node_links);
    const sparse = CircuitFile.createFrom({ circuit_name: 'x', nodes: null, connections: [null] });
    expect(sparse.nodes).toBeNull();
    expect(sparse.components).toBeUndefined();
    expect(sparse.connections).toEqual([null]);
  });
});
