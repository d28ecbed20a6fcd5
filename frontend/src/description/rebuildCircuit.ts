import type { CanvasManager } from '../canvas/CanvasManager';
import { isComponent, isWire, type PlacedElement } from '../canvas/PlacedElement';
import type { CircuitFile } from '../files/CircuitFile';
import { WireNode } from '../wires/WireNode';
import { createComponentByType } from './createComponentByType';

/**
 * Places an opened circuit on the canvas in four passes: components, wires, attachments, link groups.
 * Nothing waits for the back end: every element starts its own calls at once. A connection entry whose
 * wire, component or terminal is missing is skipped; a link id without a wire stops the rebuild.
 */
export function rebuildCircuit(manager: CanvasManager, circuit: CircuitFile): void {
  for (const entry of circuit.components ?? []) {
    const component = createComponentByType(entry.type)();
    manager.addToCanvas(component, entry.position, true, entry.id);
  }
  for (const entry of circuit.nodes ?? []) {
    const [a, b] = entry.points ?? [];
    if (!a || !b) throw new Error(`wire ${entry.id} has no two end points`);
    manager.addToCanvas(new WireNode(a, b), { x: 0, y: 0 }, true, entry.id);
  }
  // The first wrapper under an id wins, as a scan from the start would find it.
  const elements = new Map<string, PlacedElement>();
  for (const wrapper of manager.canvasElements) if (!elements.has(wrapper.id)) elements.set(wrapper.id, wrapper.element);
  const elementWithId = (id: string) => elements.get(id);
  for (const entry of circuit.connections ?? []) {
    const wire = elementWithId(entry.node);
    const component = elementWithId(entry.component);
    if (!wire || !isWire(wire) || !component || !isComponent(component)) continue;
    const terminal = component.getTerminals().find((candidate) => candidate.type === entry.type && candidate.connectorIndex() === entry.index);
    if (terminal) void manager.connectionManager.addConnection(wire, terminal);
  }
  for (const group of circuit.node_links ?? []) {
    const wireWithId = (id: string): WireNode => {
      const wire = elementWithId(id);
      if (!wire || !isWire(wire)) throw new Error(`node not registered ${id}`);
      return wire;
    };
    if (group.length === 0) continue;
    const head = wireWithId(group[0]);
    for (const id of group.slice(1)) void manager.connectionManager.addNodesConnection(head, wireWithId(id));
  }
}
