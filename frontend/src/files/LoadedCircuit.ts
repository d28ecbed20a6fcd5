import { CircuitFile } from './CircuitFile';
import { convertRecord, plainRecord, type RecordSource } from './recordSource';

/** The back end's answer to opening a file: the file's base name and the decoded circuit. */
export class LoadedCircuit {
  Filename: string;
  Circuit: CircuitFile;

  constructor(source: RecordSource = {}) {
    const record = plainRecord(source);
    this.Filename = record.Filename as string;
    this.Circuit = convertRecord(record.Circuit, CircuitFile.createFrom);
  }

  static createFrom(source: RecordSource = {}): LoadedCircuit {
    return new LoadedCircuit(source);
  }
}
