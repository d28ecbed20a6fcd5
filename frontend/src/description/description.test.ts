import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBackend, settle, type FakeBackend, type MethodName } from '../testing/fakeBackend';
import { makeTestCanvas, type TestCanvas } from '../testing/testCanvas';
import { createNotGate } from '../elements/GateElement';
import { SourceElement } from '../elements/SourceElement';
import { CircuitFile } from '../files/CircuitFile';
import { circuitStore } from '../stores/circuitStore.svelte';
import { WireNode } from '../wires/WireNode';
import { componentTypeOf } from './componentTypeOf';
import { createComponentByType } from './createComponentByType';

const KINDS = ['NOT', 'AND', 'OR', 'NAND', 'NOR', 'XOR', 'SOURCE', 'EXTERNAL_SOURCE', 'CLOCK_SOURCE', 'OUTPUT', 'EXTERNAL_OUTPUT'];

/** One component of each kind in a column, a wire from the source to the AND gate's second input and from
 * the NOT gate's output to the lamp, and a link group of three wires. */
function sampleCircuit() {
  return {
    circuit_name: '',
    nodes: [
      {
        id: 'w-src',
        points: [
          { x: 100, y: 640 },
          { x: 0, y: 220 },
        ],
      },
      {
        id: 'w-lamp',
        points: [
          { x: 100, y: 40 },
          { x: 400, y: 940 },
        ],
      },
      {
        id: 'w-a',
        points: [
          { x: 600, y: 0 },
          { x: 700, y: 0 },
        ],
      },
      {
        id: 'w-b',
        points: [
          { x: 600, y: 100 },
          { x: 700, y: 100.5 },
        ],
      },
      {
        id: 'w-c',
        points: [
          { x: 600, y: 200 },
          { x: 700, y: 200 },
        ],
      },
    ],
    components: KINDS.map((type, i) => ({ id: `c-${type}`, type, position: { x: i % 2 === 0 ? 0 : 400, y: i * 100 } })),
    connections: [
      { node: 'w-src', component: 'c-SOURCE', type: 'OUTPUT', index: 0 },
      { node: 'w-src', component: 'c-AND', type: 'INPUT', index: 1 },
      { node: 'w-lamp', component: 'c-NOT', type: 'OUTPUT', index: 0 },
      { node: 'w-lamp', component: 'c-OUTPUT', type: 'INPUT', index: 0 },
    ],
    node_links: [['w-a', 'w-b', 'w-c']],
  };
}

describe('circuit description and rebuild', () => {
  let backend: FakeBackend;
  let canvas: TestCanvas | undefined;

  beforeEach(() => {
    vi.spyOn(console, 'debug').mockImplementation(() => {});
    vi.spyOn(console, 'log').mockImplementation(() => {});
    backend = installFakeBackend();
    circuitStore.clear();
  });
  afterEach(() => {
    canvas?.manager.destroy();
    canvas = undefined;
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  /** Places the wire with the named call held, deletes it before that call answers, then lets the call answer. */
  async function placeAndDeleteWhileHeld(manager: TestCanvas['manager'], wire: WireNode, held: MethodName): Promise<void> {
    backend.hold(held);
    manager.addToCanvas(wire, { x: 0, y: 0 }, true);
    await settle();
    manager.select([wire]);
    manager.deleteSelection();
    backend.release();
    await settle();
  }

  it('rebuilds a circuit and describes it back the same, under the same ids and positions', async () => {
    const circuit = CircuitFile.createFrom(sampleCircuit());
    canvas = makeTestCanvas(circuit);
    await settle();
    const { manager } = canvas;
    expect(circuitStore.isChanged).toBe(false);
    expect(manager.canvasComponents.map(componentTypeOf)).toEqual(KINDS);
    // The wrappers keep the very position records of the circuit.
    expect(manager.canvasElements[0].position).toBe(circuit.components![0].position);

    expect(backend.argsOf('CreateGate')).toEqual([['NOT'], ['AND'], ['OR'], ['NAND'], ['NOR'], ['XOR']]);
    expect(backend.argsOf('CreateSource')).toHaveLength(3);
    expect(backend.argsOf('CreateOutput')).toHaveLength(2);
    expect(backend.argsOf('CreateNode')).toHaveLength(5);
    expect(backend.argsOf('AttachNodeToOutput')).toHaveLength(2);
    expect(backend.argsOf('AttachNodeToInput')).toHaveLength(2);
    const idOf = (pageId: string) => manager.canvasElements.find((wrapper) => wrapper.id === pageId)!.element;
    const nodeId = (pageId: string) => (idOf(pageId) as WireNode).id;
    // Two links, the head with each other wire, the other wire's node first.
    expect(backend.argsOf('LinkNodes')).toEqual([
      [await nodeId('w-b'), await nodeId('w-a')],
      [await nodeId('w-c'), await nodeId('w-a')],
    ]);

    const description = manager.generateCircuitDescription();
    expect(description).toBeInstanceOf(CircuitFile);
    expect(JSON.parse(JSON.stringify(description))).toEqual(sampleCircuit());

    // Rebuilding the description gives the same description again.
    canvas.manager.destroy();
    canvas = makeTestCanvas(CircuitFile.createFrom(JSON.parse(JSON.stringify(description))));
    await settle();
    expect(JSON.parse(JSON.stringify(canvas.manager.generateCircuitDescription()))).toEqual(sampleCircuit());
  });

  it("describes placed elements and leaves the wire tool's preview out", () => {
    canvas = makeTestCanvas();
    const { manager } = canvas;
    const gate = createNotGate();
    manager.addToCanvas(gate, { x: 5, y: 6 }, true);
    manager.addToCanvas(new WireNode({ x: 1, y: 2 }, { x: 30, y: 40 }), { x: 0, y: 0 }, true);
    manager.addToCanvas(new WireNode({ x: 0, y: 0 }, { x: 9, y: 9 }, true));
    const description = manager.generateCircuitDescription();
    expect(description.circuit_name).toBe('');
    expect(description.nodes).toEqual([
      {
        id: manager.canvasElements[1].id,
        points: [
          { x: 1, y: 2 },
          { x: 30, y: 40 },
        ],
      },
    ]);
    expect(description.components).toEqual([{ id: manager.getManagedElement(gate).id, type: 'NOT', position: { x: 5, y: 6 } }]);
    expect(description.connections).toEqual([]);
    expect(description.node_links).toEqual([]);
  });

  it('leaves out an attachment whose wire left the canvas before its attach call answered', async () => {
    canvas = makeTestCanvas();
    const { manager } = canvas;
    const source = new SourceElement();
    manager.addToCanvas(source, { x: 0, y: 0 }, true);
    await placeAndDeleteWhileHeld(manager, new WireNode({ x: 100, y: 40 }, { x: 200, y: 40 }), 'AttachNodeToOutput');
    expect(manager.connectionManager.getConnections()).toHaveLength(1);
    const description = manager.generateCircuitDescription();
    expect(description.connections).toEqual([]);
    expect(description.components).toHaveLength(1);
  });

  it('leaves out of its link group a wire that left the canvas before its link call answered', async () => {
    canvas = makeTestCanvas();
    const { manager } = canvas;
    const first = new WireNode({ x: 0, y: 0 }, { x: 100, y: 0 });
    manager.addToCanvas(first, { x: 0, y: 0 }, true);
    await settle();
    await placeAndDeleteWhileHeld(manager, new WireNode({ x: 101, y: 0 }, { x: 200, y: 0 }), 'LinkNodes');
    expect(manager.connectionManager.getNodeLinks()).toHaveLength(1);
    const description = manager.generateCircuitDescription();
    expect(description.node_links).toEqual([[manager.getManagedElement(first).id]]);
  });

  it('skips connection entries whose wire, component or terminal is missing, and reads absent lists as empty', async () => {
    const circuit = sampleCircuit();
    circuit.connections = [
      { node: 'gone', component: 'c-SOURCE', type: 'OUTPUT', index: 0 },
      { node: 'w-src', component: 'gone', type: 'INPUT', index: 1 },
      { node: 'w-src', component: 'c-AND', type: 'INPUT', index: 2 },
      { node: 'w-src', component: 'c-AND', type: 'OUTPUT', index: 1 },
      { node: 'c-OUTPUT', component: 'c-AND', type: 'INPUT', index: 0 },
      { node: 'w-lamp', component: 'c-OUTPUT', type: 'INPUT', index: 0 },
    ];
    canvas = makeTestCanvas(CircuitFile.createFrom({ ...circuit, node_links: null }));
    await settle();
    expect(backend.argsOf('AttachNodeToInput')).toHaveLength(1);
    expect(backend.argsOf('AttachNodeToOutput')).toHaveLength(0);
    expect(canvas.manager.generateCircuitDescription().connections).toEqual([{ node: 'w-lamp', component: 'c-OUTPUT', type: 'INPUT', index: 0 }]);
  });

  it('rebuilds an empty circuit without a single back-end call', async () => {
    canvas = makeTestCanvas(CircuitFile.createFrom({ circuit_name: 'x', nodes: [], components: [], connections: [], node_links: [] }));
    await settle();
    expect(backend.calls).toEqual([]);
    canvas.manager.destroy();
    canvas = makeTestCanvas(CircuitFile.createFrom({ circuit_name: 'x', nodes: null, components: null, connections: null, node_links: null }));
    expect(canvas.manager.canvasElements).toEqual([]);
  });

  it.each([
    ['a type word outside the table', { components: [{ id: 'c', type: 'LATCH', position: { x: 0, y: 0 } }] }, 'invalid type "LATCH"'],
    ['a link id without a wire', { node_links: [['w-a', 'c-NOT']] }, 'node not registered c-NOT'],
    ['a link head without a wire', { node_links: [['nowhere', 'w-a']] }, 'node not registered nowhere'],
  ])('stops at %s and leaves no poll or key binding running', async (_name, change, message) => {
    vi.useFakeTimers();
    const circuit = CircuitFile.createFrom({ ...sampleCircuit(), ...change });
    expect(() => makeTestCanvas(circuit)).toThrow(message);
    await vi.advanceTimersByTimeAsync(0);
    const before = backend.calls.length;
    await vi.advanceTimersByTimeAsync(1000);
    expect(backend.calls.length).toBe(before);
    expect(backend.calls.some((call) => call.method.startsWith('Read'))).toBe(false);
  });

  it('names the type words both ways and refuses anything else', () => {
    for (const type of KINDS) expect(componentTypeOf(createComponentByType(type)())).toBe(type);
    expect(() => createComponentByType('toString')).toThrow('invalid type "toString"');
    expect(() => componentTypeOf(new WireNode({ x: 0, y: 0 }, { x: 1, y: 1 }, true))).toThrow("can't convert component type [object Object]");
  });
});
