import { Point } from './Point';
import { convertList, plainRecord, type RecordSource } from './recordSource';

/** A wire of the circuit file: its page id and its two end points, the start first. */
export class NodeFileRepr {
  id: string;
  points: Point[];

  constructor(source: RecordSource = {}) {
    const record = plainRecord(source);
    this.id = record.id as string;
    this.points = convertList(record.points, Point.createFrom);
  }

  static createFrom(source: RecordSource = {}): NodeFileRepr {
    return new NodeFileRepr(source);
  }
}
