import type { Container, FederatedWheelEvent } from 'pixi.js';
import type { DragViewService } from './DragViewService';
import { invalidate } from './invalidate';

/**
 * Holds the view's scale and zooms it with Ctrl+wheel. The offset is rescaled around the pointer so that
 * the world point under it stays put when the step starts from scale 1 and offset (0, 0); from any other
 * view the picture also shifts, which is how this zoom has always behaved.
 */
export class ZoomViewService {
  readonly ZOOM_STEP = 0.01;
  static readonly SCALE_MIN = 0.5;
  static readonly SCALE_MAX = 10;
  private _scale = 1;
  private _startScale = 1;
  private readonly dragViewService: DragViewService;

  constructor(stage: Container, dragViewService: DragViewService) {
    this.dragViewService = dragViewService;
    stage.on('wheel', this.handleZoom);
  }

  get scale(): number {
    return this._scale;
  }

  resetScale(): void {
    if (this._scale !== 1) invalidate();
    this._scale = 1;
  }

  readonly handleZoom = (event: FederatedWheelEvent): void => {
    if (!event.ctrlKey) return;
    this._startScale = this._scale;
    const step = -event.deltaY * this.ZOOM_STEP;
    const next = this._scale + step;
    if (next < ZoomViewService.SCALE_MIN) this._scale = ZoomViewService.SCALE_MIN;
    else if (next > ZoomViewService.SCALE_MAX) this._scale = ZoomViewService.SCALE_MAX;
    else this._scale = next;
    if (this._scale !== this._startScale) invalidate();
    const s = this._startScale / this._scale;
    this.dragViewService.scaleOffset(s);
    this.dragViewService.incrementOffset(event.clientX * (s - 1), event.clientY * (s - 1));
  };
}
