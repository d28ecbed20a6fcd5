import { Container, Graphics, GraphicsContext, Text, TextStyle } from 'pixi.js';
import { CreateSource, ReadSourceState, SetSourceState, type LevelWord } from '../backend/backendBindings';
import { invalidate } from '../canvas/invalidate';
import { FILL_WHITE, OUTLINE, showLevel, sourceBoxGraphics } from './componentPictures';
import { clearTerminal, pollLevel, showSelected, sourceOutput } from './elementParts';
import type { Terminal } from './Terminal';

const TRACK_FILL = 13421772;

/** The palette picture of the switch source: the source box in white. */
export function sourceIcon(): Graphics {
  return sourceBoxGraphics();
}

// The two drawings of the switch, shared by every switch source: the track, and the knob on one side.
function drawSwitch(knobX: number): GraphicsContext {
  return new GraphicsContext().rect(16, 32, 48, 16).fill(TRACK_FILL).stroke(OUTLINE).rect(knobX, 24, 16, 32).fill(FILL_WHITE).stroke(OUTLINE);
}
const SWITCH_AT_ZERO = drawSwitch(16);
const SWITCH_AT_ONE = drawSwitch(48);
const SWITCH_LABEL_STYLE = new TextStyle({ fontFamily: 'Arial', fontSize: 16, fill: 0 });

/** The switch source: a box with a two-position switch; a click on the switch sends the flipped level. */
export class SourceElement {
  id: Promise<number>;
  element: Container = new Container();
  graphics: Graphics = sourceBoxGraphics();
  toggleGraphics: Graphics = new Graphics();
  state: LevelWord = 'LOW';
  output: Terminal;

  constructor() {
    this.id = CreateSource();
    this.drawSource();
    this.output = sourceOutput(this);
    const low = new Text({ text: '0', style: SWITCH_LABEL_STYLE });
    low.position.set(4, 30);
    const high = new Text({ text: '1', style: SWITCH_LABEL_STYLE });
    high.position.set(68, 30);
    this.element.addChild(this.graphics, this.toggleGraphics, low, high, this.output.element);
    this.setEvents();
  }

  getElement(): Container {
    return this.element;
  }

  getTerminals(): Terminal[] {
    return [this.output];
  }

  setSelected(flag: boolean): void {
    showSelected(this.element, flag);
  }

  updateSelfState(): Promise<void> {
    return pollLevel(this, ReadSourceState, () => this.drawSource());
  }

  async clear(): Promise<void> {
    await clearTerminal(this.id, this.output);
  }

  drawSource(): void {
    showLevel(this.graphics, this.state);
    this.drawToggleButton();
  }

  /** The track, and the knob on the "0" side only for "LOW". */
  drawToggleButton(): void {
    this.toggleGraphics.context = this.state === 'LOW' ? SWITCH_AT_ZERO : SWITCH_AT_ONE;
    invalidate();
  }

  setEvents(): void {
    this.element.eventMode = 'static';
    this.toggleGraphics.eventMode = 'static';
    this.toggleGraphics.cursor = 'pointer';
    this.toggleGraphics.on('click', () => void this.toggle());
  }

  private async toggle(): Promise<void> {
    const id = await this.id;
    await SetSourceState(id, this.state === 'HIGH' ? 'LOW' : 'HIGH');
  }
}
