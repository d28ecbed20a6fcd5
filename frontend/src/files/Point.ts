import { plainRecord, type RecordSource } from './recordSource';

/** A point in world units. */
export class Point {
  x: number;
  y: number;

  constructor(source: RecordSource = {}) {
    const record = plainRecord(source);
    this.x = record.x as number;
    this.y = record.y as number;
  }

  static createFrom(source: RecordSource = {}): Point {
    return new Point(source);
  }
}
