import { Container } from 'pixi.js';
import { CreateGate } from '../backend/backendBindings';
import { drawAndShape, drawNandShape, drawNorShape, drawNotShape, drawOrShape, drawXorShape } from './gateShapes';
import { showSelected } from './elementParts';
import { Terminal } from './Terminal';

export type GateKind = 'NOT' | 'AND' | 'OR' | 'NAND' | 'NOR' | 'XOR';

export interface TerminalPosition {
  x: number;
  y: number;
}

/** A logic gate: drawn white whatever the levels, never polled. */
export class GateElement {
  id: Promise<number>;
  element: Container = new Container();
  selected = false;
  inputs: Terminal[];
  output: Terminal;
  type: GateKind;

  constructor(type: GateKind, picture: () => Container, inputPositions: TerminalPosition[], outputPosition: TerminalPosition) {
    this.type = type;
    this.id = CreateGate(type);
    this.element.addChild(picture());
    this.inputs = inputPositions.map((position, index) => {
      const terminal = new Terminal('INPUT', this, index);
      terminal.setPosition(position.x, position.y);
      return terminal;
    });
    this.output = new Terminal('OUTPUT', this, 0);
    this.output.setPosition(outputPosition.x, outputPosition.y);
    this.element.addChild(...this.inputs.map((t) => t.element), this.output.element);
  }

  getElement(): Container {
    return this.element;
  }

  /** The inputs in index order, then the output. */
  getTerminals(): Terminal[] {
    return [...this.inputs, this.output];
  }

  setSelected(flag: boolean): void {
    this.selected = flag;
    showSelected(this.element, flag);
  }

  updateSelfState(): Promise<void> {
    return Promise.resolve();
  }

  /** Releases the inputs' attachments together, and only then the output's. */
  async clear(): Promise<void> {
    await this.id;
    await Promise.all(this.inputs.map((input) => input.disconnect()));
    await this.output.disconnect();
  }
}

const TWO_INPUTS: TerminalPosition[] = [
  { x: 0, y: 20 },
  { x: 0, y: 60 },
];

export function createNotGate(): GateElement {
  return new GateElement('NOT', drawNotShape, [{ x: 0, y: 40 }], { x: 100, y: 40 });
}

export function createAndGate(): GateElement {
  return new GateElement('AND', drawAndShape, TWO_INPUTS, { x: 100, y: 40 });
}

export function createOrGate(): GateElement {
  return new GateElement('OR', drawOrShape, TWO_INPUTS, { x: 100, y: 40 });
}

export function createNandGate(): GateElement {
  return new GateElement('NAND', drawNandShape, TWO_INPUTS, { x: 120, y: 40 });
}

export function createNorGate(): GateElement {
  return new GateElement('NOR', drawNorShape, TWO_INPUTS, { x: 120, y: 40 });
}

export function createXorGate(): GateElement {
  return new GateElement('XOR', drawXorShape, TWO_INPUTS, { x: 100, y: 40 });
}
