import { Container, Graphics } from 'pixi.js';
import { CreateOutput, ReadOutputState, type LevelWord } from '../backend/backendBindings';
import { lampGraphics, lampIcon, showLevel } from './componentPictures';
import { clearTerminal, lampInput, pollLevel, showSelected } from './elementParts';
import type { Terminal } from './Terminal';

/** The lamp output: shows the level at its input. */
export class OutputElement {
  id: Promise<number>;
  element: Container = new Container();
  graphics: Graphics = lampGraphics();
  input: Terminal;
  state: LevelWord = 'UNKNOWN';

  /** The palette picture: the lamp in white. */
  static iconGraphics(): Container {
    return lampIcon();
  }

  constructor() {
    this.id = CreateOutput();
    this.draw();
    this.input = lampInput(this);
    this.element.addChild(this.graphics, this.input.element);
  }

  getElement(): Container {
    return this.element;
  }

  getTerminals(): Terminal[] {
    return [this.input];
  }

  setSelected(flag: boolean): void {
    showSelected(this.element, flag);
  }

  updateSelfState(): Promise<void> {
    return pollLevel(this, ReadOutputState, () => this.draw());
  }

  async clear(): Promise<void> {
    await clearTerminal(this.id, this.input);
  }

  draw(): void {
    showLevel(this.graphics, this.state);
  }
}
