import { Container, Graphics, Text } from 'pixi.js';
import { AssociateExternalOutput, CreateOutput, ReadOutputState, type LevelWord } from '../backend/backendBindings';
import { modalStore, type ModalResult } from '../stores/modalStore.svelte';
import { FILL_WHITE, drawLamp, levelFill, makeCaption, readDecimal } from './componentPictures';
import { Terminal } from './Terminal';

/** The external output: drives a pin of a connected board, chosen in the board-pin dialog. */
export class ExternalOutputElement {
  id: Promise<number>;
  element: Container = new Container();
  graphics: Graphics = new Graphics();
  text: Text;
  selected = false;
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
    this.text = makeCaption(['Selecione', 'um', 'dispositivo']);
    this.input = new Terminal('INPUT', this, 0);
    this.input.setPosition(0, 40);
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

  /** Shows the chosen board and pin, then binds the output to them in the back end. */
  async associateDeviceGPIO(result?: ModalResult): Promise<void> {
    if (!result || !('device' in result) || !('gpio' in result)) return;
    const id = await this.id;
    this.text.text = `${result.device}:${result.gpio}`;
    await AssociateExternalOutput(id, readDecimal(result.device), readDecimal(result.gpio));
  }

  // Registered before the editor's select-on-click handler: the first click selects, the next opens the dialog.
  setEvents(): void {
    this.element.eventMode = 'static';
    this.element.on('click', () => {
      if (this.selected) modalStore.open('device', (result) => this.associateDeviceGPIO(result));
    });
  }
}
