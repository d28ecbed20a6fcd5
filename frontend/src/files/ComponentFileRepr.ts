import { Point } from './Point';
import { convertRecord, plainRecord, type RecordSource } from './recordSource';

/** A placed part of the circuit file: its page id, its type word and its top-left corner in world units. */
export class ComponentFileRepr {
  id: string;
  type: string;
  position: Point;

  constructor(source: RecordSource = {}) {
    const record = plainRecord(source);
    this.id = record.id as string;
    this.type = record.type as string;
    this.position = convertRecord(record.position, Point.createFrom);
  }

  static createFrom(source: RecordSource = {}): ComponentFileRepr {
    return new ComponentFileRepr(source);
  }
}
