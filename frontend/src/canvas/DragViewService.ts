import type { Container, FederatedPointerEvent, FederatedWheelEvent } from 'pixi.js';
import { invalidate } from './invalidate';
import type { WorldPoint } from './PlacedElement';

/** Holds the view's offset and pans it: right-drag anywhere on the canvas, or the wheel without Ctrl. */
export class DragViewService {
  private _offset: WorldPoint = { x: 0, y: 0 };
  private _startPos: WorldPoint = { x: 0, y: 0 };
  private _startOffset: WorldPoint = { x: 0, y: 0 };
  private readonly stage: Container;
  private readonly currentScale: () => number;

  constructor(stage: Container, currentScale: () => number) {
    this.stage = stage;
    this.currentScale = currentScale;
    stage.on('rightdown', this.handleStartDragCanvas);
    stage.on('rightup', this.handleEndDragCanvas);
    stage.on('rightupoutside', this.handleEndDragCanvas);
    stage.on('wheel', this.handleScrollCanvas);
  }

  /** A copy of the offset, in world units. */
  get offset(): WorldPoint {
    return { x: this._offset.x, y: this._offset.y };
  }

  clearOffset(): void {
    this.setOffset({ x: 0, y: 0 });
  }

  scaleOffset(factor: number): void {
    this.setOffset({ x: this._offset.x * factor, y: this._offset.y * factor });
  }

  incrementOffset(dx: number, dy: number): void {
    this.setOffset({ x: this._offset.x + dx, y: this._offset.y + dy });
  }

  // The placed elements, the grid and the rest follow a changed offset in the next frame drawn.
  private setOffset(offset: WorldPoint): void {
    const changed = offset.x !== this._offset.x || offset.y !== this._offset.y;
    this._offset = offset;
    if (changed) invalidate();
  }

  readonly handleScrollCanvas = (event: FederatedWheelEvent): void => {
    if (event.ctrlKey) return;
    const step = -event.deltaY / this.currentScale();
    if (event.shiftKey) this.incrementOffset(step, 0);
    else this.incrementOffset(0, step);
  };

  readonly handleStartDragCanvas = (event: FederatedPointerEvent): void => {
    this._startPos = { x: event.clientX, y: event.clientY };
    this._startOffset = this.offset;
    this.stage.off('pointermove', this.handleDragCanvas);
    this.stage.on('pointermove', this.handleDragCanvas);
  };

  readonly handleDragCanvas = (event: FederatedPointerEvent): void => {
    const scale = this.currentScale();
    this.setOffset({
      x: this._startOffset.x + (event.clientX - this._startPos.x) / scale,
      y: this._startOffset.y + (event.clientY - this._startPos.y) / scale,
    });
  };

  readonly handleEndDragCanvas = (): void => {
    this.stage.off('pointermove', this.handleDragCanvas);
  };
}
