import { ComponentFileRepr } from './ComponentFileRepr';
import { ConnectionFileRepr } from './ConnectionFileRepr';
import { NodeFileRepr } from './NodeFileRepr';
import { convertList, plainRecord, type RecordSource } from './recordSource';

/**
 * The circuit file's root record. Lists are null when the opened file had none; `node_links` holds each
 * group of linked wires as the list of their ids, the group's first wire first.
 */
export class CircuitFile {
  circuit_name: string;
  nodes: NodeFileRepr[] | null;
  components: ComponentFileRepr[] | null;
  connections: ConnectionFileRepr[] | null;
  node_links: string[][] | null;

  constructor(source: RecordSource = {}) {
    const record = plainRecord(source);
    this.circuit_name = record.circuit_name as string;
    this.nodes = convertList(record.nodes, NodeFileRepr.createFrom);
    this.components = convertList(record.components, ComponentFileRepr.createFrom);
    this.connections = convertList(record.connections, ConnectionFileRepr.createFrom);
    this.node_links = record.node_links as string[][] | null;
  }

  static createFrom(source: RecordSource = {}): CircuitFile {
    return new CircuitFile(source);
  }
}
