import type { CircuitFile } from '../files/CircuitFile';

/**
 * The page-wide record of the current file: its name as the back end returned it, the circuit that the
 * editor rebuilds when it is shown, and the unsaved-changes flag behind the title's "*".
 */
class CircuitStore {
  filename = $state('');
  // Kept raw: the rebuild hands the very position records of this circuit to the placed parts, which move
  // them in place.
  circuitLoaded = $state.raw<CircuitFile | undefined>(undefined);
  isChanged = $state(false);

  setCircuitLoaded(filename: string, circuit: CircuitFile): void {
    this.filename = filename;
    this.circuitLoaded = circuit;
    this.isChanged = false;
  }

  setChanged(): void {
    this.isChanged = true;
  }

  /** Forgets the file and its circuit, so that the next editor opens empty (after a failed rebuild). */
  clear(): void {
    this.filename = '';
    this.circuitLoaded = undefined;
    this.isChanged = false;
  }
}

export const circuitStore = new CircuitStore();
