import { Container, Graphics, Text } from 'pixi.js';
import { AssociateExternalSource, CreateSource, ReadSourceState, SetSourceState, type LevelWord } from '../backend/backendBindings';
import type { ModalResult } from '../stores/modalStore.svelte';
import { showLevel, sourceBoxGraphics } from './componentPictures';
import { associateBoardPin, boardPinCaption, clearTerminal, openDialogWhenSelected, pollLevel, showSelected, sourceOutput } from './elementParts';
import type { Terminal } from './Terminal';

/** The external source: its level follows a pin of a connected board, chosen in the board-pin dialog. */
export class ExternalSourceElement {
  id: Promise<number>;
  element: Container = new Container();
  graphics: Graphics = sourceBoxGraphics();
  text: Text;
  selected = false;
  output: Terminal;
  state: LevelWord = 'UNKNOWN';

  /** The palette picture: the source box in white with the text "GPIO". */
  static iconGraphics(): Container {
    const icon = new Container();
    const label = new Text({ text: 'GPIO', style: { fontFamily: 'Arial', fontSize: 24, fill: 0 } });
    label.position.set(10, 30);
    icon.addChild(sourceBoxGraphics(), label);
    return icon;
  }

  constructor() {
    this.id = CreateSource();
    this.draw();
    this.text = boardPinCaption();
    this.output = sourceOutput(this);
    this.element.addChild(this.graphics, this.text, this.output.element);
    void this.setEvents();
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
    return pollLevel(this, ReadSourceState, () => this.draw());
  }

  async clear(): Promise<void> {
    await clearTerminal(this.id, this.output);
  }

  draw(): void {
    showLevel(this.graphics, this.state);
  }

  /** Shows the chosen board and pin, then binds the source to them in the back end. */
  async associateDeviceGPIO(result?: ModalResult): Promise<void> {
    await associateBoardPin(this, result, AssociateExternalSource);
  }

  // The click handler comes only once the source has been set to "UNKNOWN", after the editor's select-on-click
  // handler: by then a click has already selected the source, so the first click opens the dialog.
  async setEvents(): Promise<void> {
    const id = await this.id;
    await SetSourceState(id, 'UNKNOWN');
    openDialogWhenSelected(this, 'device', (result) => this.associateDeviceGPIO(result));
  }
}
