import { Container, Graphics, Text } from 'pixi.js';
import { AssociateExternalOutput, CreateOutput, ReadOutputState, type LevelWord } from '../backend/backendBindings';
import type { ModalResult } from '../stores/modalStore.svelte';
import { lampGraphics, lampIcon, showLevel } from './componentPictures';
import { associateBoardPin, boardPinCaption, clearTerminal, lampInput, openDialogWhenSelected, pollLevel, showSelected } from './elementParts';
import type { Terminal } from './Terminal';

/** The external output: drives a pin of a connected board, chosen in the board-pin dialog. */
export class ExternalOutputElement {
  id: Promise<number>;
  element: Container = new Container();
  graphics: Graphics = lampGraphics();
  text: Text;
  selected = false;
  input: Terminal;
  state: LevelWord = 'UNKNOWN';

  /** The palette picture: the lamp in white. */
  static iconGraphics(): Container {
    return lampIcon();
  }

  constructor() {
    this.id = CreateOutput();
    this.draw();
    this.text = boardPinCaption();
    this.input = lampInput(this);
    this.element.addChild(this.graphics, this.text, this.input.element);
    this.setEvents();
  }

  getElement(): Container {
    return this.element;
  }

  getTerminals(): Terminal[] {
    return [this.input];
  }

  setSelected(flag: boolean): void {
    this.selected = flag;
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

  /** Shows the chosen board and pin, then binds the output to them in the back end. */
  async associateDeviceGPIO(result?: ModalResult): Promise<void> {
    await associateBoardPin(this, result, AssociateExternalOutput);
  }

  // Registered before the editor's select-on-click handler: the first click selects, the next opens the dialog.
  setEvents(): void {
    openDialogWhenSelected(this, 'device', (result) => this.associateDeviceGPIO(result));
  }
}
