import type { CanvasManager } from '../canvas/CanvasManager';
import { isWire } from '../canvas/PlacedElement';
import { CircuitFile } from '../files/CircuitFile';
import { componentTypeOf } from './componentTypeOf';

/**
 * What the editor shows, as a circuit file: wires with their two end points, the other parts with their
 * type word and top-left corner, the recorded attachments and the link groups, each under its page id.
 * The wire tool's preview is left out, and so is an attachment record whose wire or component has already
 * left the canvas (its attach call answered after the deletion), and so is a late member of a link group.
 */
export function generateCircuitDescription(manager: CanvasManager): CircuitFile {
  const nodes = [];
  const components = [];
  for (const wrapper of manager.canvasElements) {
    const element = wrapper.element;
    if (isWire(element)) {
      if (element.isTemp()) continue;
      const [a, b] = element.getEndPoints();
      nodes.push({
        id: wrapper.id,
        points: [
          { x: a.x, y: a.y },
          { x: b.x, y: b.y },
        ],
      });
    } else {
      components.push({ id: wrapper.id, type: componentTypeOf(element), position: wrapper.position });
    }
  }
  const ids = new Map<object, string>();
  for (const wrapper of manager.canvasElements) if (!ids.has(wrapper.element)) ids.set(wrapper.element, wrapper.id);
  const idOf = (element: object): string | undefined => ids.get(element);
  const connections = [];
  for (const record of manager.connectionManager.getConnections()) {
    const node = idOf(record.node);
    const component = idOf(record.terminal.referenceElement);
    if (node === undefined || component === undefined) continue;
    connections.push({ node, component, type: record.terminal.type, index: record.terminal.connectorIndex() });
  }
  // A wire that joined a group only after it left the canvas (its link call answered after the deletion) is
  // left out of the group like a late attachment record, so that the circuit can still be saved.
  const node_links = manager.connectionManager
    .getNodeLinks()
    .map((group) => group.map(idOf).filter((id): id is string => id !== undefined))
    .filter((group) => group.length > 0);
  return CircuitFile.createFrom({ circuit_name: '', nodes, components, connections, node_links });
}
