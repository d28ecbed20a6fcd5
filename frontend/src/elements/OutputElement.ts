import { Container, Graphics } from 'pixi.js';
import { CreateOutput, ReadOutputState, type LevelWord } from '../backend/backendBindings';
import { FILL_WHITE, drawLamp, levelFill } from './componentPictures';
import { Terminal } from './Terminal';

/** The lamp output: shows the level at its input. */
export class OutputElement {
  id: Promise<number>;
  element: Container = new Container();
  graphics: Graphics = new Graphics();
  input: Terminal;
  state: LevelWord = 'UNKNOWN';

  /** The palette picture: the lamp in white. */
  static iconGraphics(): Container {
    const icon = new Container();
    icon.addChild(drawLamp(new Graphics(), FILL_WHITE));
    return icon;
  }

  constructor() {
    this.id = CreateOutput();
    this.draw();
    this.input = new Terminal('INPUT', this, 0);
    this.input.setPosition(0, 40);
    this.element.addChild(this.graphics, this.input.element);
  }

  getElement(): Container {
    return this.element;
  }

  getTerminals(): Terminal[] {
    return [this.input];
  }

  setSelected(flag: boolean): void {
    this.element.alpha = flag ? 0.5 : 1;
  }

  async updateSelfState(): Promise<void> {
    const id = await this.id;
    const state = await ReadOutputState(id);
    if (state !== this.state) {
      this.state = state;
      this.draw();
    }
  }

  async clear(): Promise<void> {
    await this.id;
    await this.input.disconnect();
  }

  draw(): void {
    this.graphics.clear();
    drawLamp(this.graphics, levelFill(this.state));
  }
}
