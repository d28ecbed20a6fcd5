import { AttachNodeToInput, AttachNodeToOutput, LinkNodes, UnattachInputFromNode, UnattachOutputFromNode } from '../backend/backendBindings';
import type { Terminal } from '../elements/Terminal';
import type { WireNode } from '../wires/WireNode';

/** One attachment of a wire to a terminal, recorded once the back end has answered the attach call. */
export interface ConnectionRecord {
  node: WireNode;
  terminal: Terminal;
}

/**
 * The editor's own record of the wiring: which wire is attached to which terminal, and which wires are
 * linked into one net. Refusals are decided when a request is made, before anything is awaited; records are
 * written only once the back end has answered, and removed before the detach call goes out.
 */
export class ConnectionManager {
  connections: ConnectionRecord[] = [];
  nodeConnections: WireNode[][] = [];

  async addConnection(node: WireNode, terminal: Terminal): Promise<void> {
    if (terminal.type === 'INPUT') {
      await this.addInputConnection(node, terminal);
      console.log(this.connections);
    } else {
      await this.addOutputConnection(node, terminal);
    }
    terminal.setConnectionManager(this);
    node.setConnectionManager(this);
    terminal.setConnected(true);
  }

  async addInputConnection(node: WireNode, terminal: Terminal): Promise<void> {
    if (this.connections.some((record) => record.terminal === terminal)) {
      throw new Error('input is already connected to a node');
    }
    const nodeId = await node.id;
    const componentId = await terminal.elementId();
    await AttachNodeToInput(nodeId, componentId, terminal.connectorIndex());
    this.connections.push({ node, terminal });
  }

  async addOutputConnection(node: WireNode, terminal: Terminal): Promise<void> {
    if (this.connections.some((record) => record.node === node && record.terminal.type === 'OUTPUT')) {
      throw new Error('node is already connected to an output');
    }
    const nodeId = await node.id;
    const componentId = await terminal.elementId();
    await AttachNodeToOutput(nodeId, componentId);
    this.connections.push({ node, terminal });
  }

  /** Links the two wires' nets in the back end and then joins their groups; a refused link changes nothing. */
  async addNodesConnection(a: WireNode, b: WireNode): Promise<void> {
    const idOfA = await a.id;
    const idOfB = await b.id;
    try {
      await LinkNodes(idOfB, idOfA);
    } catch (error) {
      console.error(error);
      return;
    }
    const groupA = this.nodeConnections.find((group) => group.includes(a));
    const groupB = this.nodeConnections.find((group) => group.includes(b));
    if (groupA && groupB) {
      if (groupA === groupB) return;
      groupA.push(...groupB);
      this.nodeConnections.splice(this.nodeConnections.indexOf(groupB), 1);
    } else if (groupA) {
      groupA.push(b);
    } else if (groupB) {
      groupB.push(a);
    } else {
      this.nodeConnections.push([a, b]);
    }
  }

  /** The link groups themselves, not a copy. */
  getNodeLinks(): WireNode[][] {
    return this.nodeConnections;
  }

  /** Takes the wire out of the group that holds it; a group left with no wire goes. Sends nothing. */
  leaveLinkGroup(wire: WireNode): void {
    const groupIndex = this.nodeConnections.findIndex((group) => group.includes(wire));
    if (groupIndex < 0) return;
    const group = this.nodeConnections[groupIndex];
    group.splice(group.indexOf(wire), 1);
    if (group.length === 0) this.nodeConnections.splice(groupIndex, 1);
  }

  /** The wires of the first group holding this wire, or the wire alone. */
  getLinkedNodes(wire: WireNode): WireNode[] {
    const group = this.nodeConnections.find((candidate) => candidate.includes(wire));
    return group ? [...group] : [wire];
  }

  async removeConnection(node: WireNode, terminal: Terminal): Promise<void> {
    this.connections = this.connections.filter((record) => record.node !== node || record.terminal !== terminal);
    // A terminal shows itself connected while any wire is still attached to it.
    terminal.setConnected(this.connections.some((record) => record.terminal === terminal));
    const componentId = await terminal.elementId();
    if (terminal.type === 'OUTPUT') {
      // An output may drive several wires: the detach names this one.
      await UnattachOutputFromNode(componentId, await node.id);
    } else {
      await UnattachInputFromNode(componentId, terminal.connectorIndex());
    }
  }

  // The records are taken as they stand at the call, and each removal drops its record before it first
  // awaits; so a record that both a deleted wire and a deleted component reach is detached only once.
  async removeAllNodeConnections(node: WireNode): Promise<void> {
    const records = this.connections.filter((record) => record.node === node);
    await Promise.all(records.map((record) => this.removeConnection(node, record.terminal)));
  }

  async disconnectTerminal(terminal: Terminal): Promise<void> {
    const records = this.connections.filter((record) => record.terminal === terminal);
    await Promise.all(records.map((record) => this.removeConnection(record.node, terminal)));
  }

  /** A new list of new records, in list order. */
  getConnections(): ConnectionRecord[] {
    return this.connections.map(({ node, terminal }) => ({ node, terminal }));
  }
}
