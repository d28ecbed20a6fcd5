// Unit tests run in jsdom, which has no 2D canvas: PixiJS's Text cannot measure itself there. Tests get a
// Text that is a plain container holding its text and style; everything else of PixiJS is the real thing.
import { vi } from 'vitest';

vi.mock('pixi.js', async (importOriginal) => {
  const pixi = await importOriginal<typeof import('pixi.js')>();
  class Text extends pixi.Container {
    text: string;
    style: unknown;
    resolution = 1;
    readonly anchor = new pixi.Point(0, 0);
    constructor(options: { text?: string | number; style?: unknown; resolution?: number } = {}) {
      super();
      this.text = String(options.text ?? '');
      this.style = options.style ?? {};
      if (options.resolution !== undefined) this.resolution = options.resolution;
    }
  }
  return { ...pixi, Text };
});

// jsdom knows the dialog element but not its modal operations.
if (typeof HTMLDialogElement !== 'undefined') {
  const dialog = HTMLDialogElement.prototype;
  if (!dialog.showModal) {
    dialog.showModal = function showModal(this: HTMLDialogElement) {
      this.open = true;
    };
  }
  if (!dialog.close) {
    dialog.close = function close(this: HTMLDialogElement) {
      if (!this.open) return;
      this.open = false;
      this.dispatchEvent(new Event('close'));
    };
  }
}
