import { Container, Graphics } from 'pixi.js';
import type { WorldPoint } from './PlacedElement';

const DOT_COLOR = 0x999999;
const DOT_SIZE = 2;

/** The dotted background: a 2 × 2 dot at every world point whose coordinates are multiples of `STEP`. */
export class Grid {
  readonly grid = new Container({ label: 'grid' });
  readonly graphics = new Graphics();
  scale = 0;
  readonly STEP = 20;

  constructor() {
    this.grid.addChild(this.graphics);
  }

  getElement(): Container {
    return this.grid;
  }

  /** Per frame: follow the offset within one step, and rebuild the dots only when the scale changed. */
  loop(scale: number, offset: WorldPoint, width: number, height: number): void {
    this.grid.x = (offset.x * scale) % (this.STEP * scale);
    this.grid.y = (offset.y * scale) % (this.STEP * scale);
    if (scale !== this.scale) this.drawGrid(scale, width, height);
  }

  drawGrid(scale: number, width: number, height: number): void {
    this.graphics.clear();
    const margin = 2 * this.STEP;
    for (let x = -margin; x < width / scale + margin; x += this.STEP) {
      for (let y = -margin; y < height / scale + margin; y += this.STEP) {
        this.graphics.rect(x, y, DOT_SIZE, DOT_SIZE);
      }
    }
    this.setSelfScale(scale);
    this.graphics.fill(DOT_COLOR);
  }

  setSelfScale(scale: number): void {
    this.grid.scale.set(scale);
    this.scale = scale;
  }
}
