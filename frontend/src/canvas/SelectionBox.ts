import { Container, Graphics, type FederatedPointerEvent } from 'pixi.js';
import type { CanvasManager } from './CanvasManager';
import { invalidate } from './invalidate';
import type { WorldPoint } from './PlacedElement';

const BAND_COLOR = 255;
const BAND_ALPHA = 0.5;
const PRIMARY_BUTTON = 0;

/** The rubber band: a primary-button drag from empty canvas selects what lies entirely inside it. */
export class SelectionBox {
  readonly manager: CanvasManager;
  readonly selectionArea = new Container({ label: 'selectionBox' });
  readonly selectionGraphics = new Graphics();
  selectionStart: WorldPoint | undefined = undefined;
  selectionSize = { width: 0, height: 0 };
  private readonly stage: Container;

  constructor(manager: CanvasManager, stage: Container) {
    this.manager = manager;
    this.stage = stage;
    this.selectionArea.addChild(this.selectionGraphics);
    stage.on('pointerdown', this.startSelection);
    stage.on('pointerup', this.endSelection);
    stage.on('pointerupoutside', this.endSelection);
  }

  readonly startSelection = (event: FederatedPointerEvent): void => {
    if (event.button !== PRIMARY_BUTTON || event.target !== this.stage) return;
    this.selectionStart = { x: event.clientX, y: event.clientY };
    this.selectionGraphics.position.set(event.clientX, event.clientY);
    this.selectionSize = { width: 0, height: 0 };
    this.drawSelectionBox();
    this.stage.addChild(this.selectionArea);
    this.stage.off('pointermove', this.updateSelectionArea);
    this.stage.on('pointermove', this.updateSelectionArea);
  };

  readonly updateSelectionArea = (event: FederatedPointerEvent): void => {
    if (!this.selectionStart) return;
    const width = event.clientX - this.selectionStart.x;
    const height = event.clientY - this.selectionStart.y;
    if (width === this.selectionSize.width && height === this.selectionSize.height) return;
    this.selectionSize = { width, height };
    this.drawSelectionBox();
  };

  readonly endSelection = (event: FederatedPointerEvent): void => {
    if (event.button !== PRIMARY_BUTTON || !this.selectionStart) return;
    this.manager.selectInside(this.selectionArea);
    this.selectionStart = undefined;
    this.stage.removeChild(this.selectionArea);
    this.stage.off('pointermove', this.updateSelectionArea);
    invalidate();
  };

  drawSelectionBox(): void {
    const { width, height } = this.selectionSize;
    this.selectionGraphics
      .clear()
      .rect(Math.min(0, width), Math.min(0, height), Math.abs(width), Math.abs(height))
      .fill({ color: BAND_COLOR, alpha: BAND_ALPHA });
    invalidate();
  }
}
