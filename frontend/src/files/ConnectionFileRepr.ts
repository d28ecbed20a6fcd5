import { plainRecord, type RecordSource } from './recordSource';

/** An attachment of a wire to a part's terminal: the terminal's type word and its number from 0. */
export class ConnectionFileRepr {
  node: string;
  component: string;
  type: string;
  index: number;

  constructor(source: RecordSource = {}) {
    const record = plainRecord(source);
    this.node = record.node as string;
    this.component = record.component as string;
    this.type = record.type as string;
    this.index = record.index as number;
  }

  static createFrom(source: RecordSource = {}): ConnectionFileRepr {
    return new ConnectionFileRepr(source);
  }
}
