import { Container, Graphics, Text } from 'pixi.js';
import {
  AssociateExternalSource,
  CreateSource,
  ReadSourceState,
  SetSourceState,
  type LevelWord,
} from '../backend/backendBindings';
import { modalStore, type ModalResult } from '../stores/modalStore.svelte';
import { FILL_WHITE, drawSourceBox, levelFill, makeCaption, readDecimal } from './componentPictures';
import { Terminal } from './Terminal';

/** The external source: its level follows a pin of a connected board, chosen in the board-pin dialog. */
export class ExternalSourceElement {
  id: Promise<number>;
  element: Container = new Container();
  graphics: Graphics = new Graphics();
  text: Text;
  selected = false;
  output: Terminal;
  state: LevelWord = 'UNKNOWN';

  /** The palette picture: the source box in white with the text "GPIO". */
  static iconGraphics(): Container {
    const icon = new Container();
    const label = new Text({ text: 'GPIO', style: { fontFamily: 'Arial', fontSize: 24, fill: 0 } });
    label.position.set(10, 30);
    icon.addChild(drawSourceBox(new Graphics(), FILL_WHITE), label);
    return icon;
  }

  constructor() {
    this.id = CreateSource();
    this.draw();
    this.text = makeCaption(['Selecione', 'um', 'dispositivo']);
    this.output = new Terminal('OUTPUT', this, 0);
    this.output.setPosition(100, 40);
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
    this.element.alpha = flag ? 0.5 : 1;
  }

  async updateSelfState(): Promise<void> {
    const id = await this.id;
    const state = await ReadSourceState(id);
    if (state !== this.state) {
      this.state = state;
      this.draw();
    }
  }

  async clear(): Promise<void> {
    await this.id;
    await this.output.disconnect();
  }

  draw(): void {
    this.graphics.clear();
    drawSourceBox(this.graphics, levelFill(this.state));
  }

  /** Shows the chosen board and pin, then binds the source to them in the back end. */
  async associateDeviceGPIO(result?: ModalResult): Promise<void> {
    if (!result || !('device' in result) || !('gpio' in result)) return;
    const id = await this.id;
    this.text.text = `${result.device}:${result.gpio}`;
    await AssociateExternalSource(id, readDecimal(result.device), readDecimal(result.gpio));
  }

  // The click handler comes only once the source has been set to "UNKNOWN", after the editor's select-on-click
  // handler: by then a click has already selected the source, so the first click opens the dialog.
  async setEvents(): Promise<void> {
    const id = await this.id;
    await SetSourceState(id, 'UNKNOWN');
    this.element.eventMode = 'static';
    this.element.on('click', () => {
      if (this.selected) modalStore.open('device', (result) => this.associateDeviceGPIO(result));
    });
  }
}
