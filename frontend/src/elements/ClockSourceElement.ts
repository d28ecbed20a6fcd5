import { Container, Graphics, GraphicsContext, Text } from 'pixi.js';
import { AssociateClockSource, CreateSource, ReadSourceState, type LevelWord } from '../backend/backendBindings';
import { invalidate } from '../canvas/invalidate';
import type { ModalResult } from '../stores/modalStore.svelte';
import { OUTLINE, drawSourceBox, makeCaption, showLevel, sourceBoxGraphics } from './componentPictures';
import { clearTerminal, openDialogWhenSelected, pollLevel, showSelected, sourceOutput } from './elementParts';
import type { Terminal } from './Terminal';

/** The palette picture of the pulse source: the source box in white with a square wave over it. */
export function clockSourceIcon(): Graphics {
  const g = new Graphics(drawSourceBox(new GraphicsContext()));
  g.moveTo(10, 50).lineTo(10, 20).lineTo(40, 20).lineTo(40, 50).lineTo(70, 50).stroke(OUTLINE);
  return g;
}

/** The pulse source: toggles by itself in the back end once its period is set in the pulse dialog. */
export class ClockSourceElement {
  id: Promise<number>;
  element: Container = new Container();
  graphics: Graphics = sourceBoxGraphics();
  text: Text;
  state: LevelWord = 'LOW';
  selected = false;
  output: Terminal;

  constructor() {
    this.id = CreateSource();
    this.drawSource();
    this.text = makeCaption(['Defina o', 'período de', 'oscilação']);
    this.output = sourceOutput(this);
    this.element.addChild(this.graphics, this.text, this.output.element);
    this.setEvents();
  }

  getElement(): Container {
    return this.element;
  }

  getTerminals(): Terminal[] {
    return [this.output];
  }

  setSelected(flag: boolean): void {
    this.selected = flag;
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
  }

  /** Sends the dialog's period, rounded down to whole milliseconds, and then shows it. */
  async setPeriod(result?: ModalResult): Promise<void> {
    if (!result || !('periodMs' in result)) return;
    const id = await this.id;
    const ms = Math.floor(Number(result.periodMs));
    await AssociateClockSource(id, ms);
    this.text.text = `T(ms) =\n${ms}`;
    invalidate();
  }

  // Registered before the editor's select-on-click handler, so it sees the selection as it was before the
  // click: the first click selects, the next one opens the dialog.
  setEvents(): void {
    openDialogWhenSelected(this, 'clock', (result) => this.setPeriod(result));
  }
}
