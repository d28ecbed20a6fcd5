import { Container, Graphics, Text, type Application, type FederatedPointerEvent, type Ticker } from 'pixi.js';
import { invalidate } from '../canvas/invalidate';
import { WireNode, type WorldPoint } from './WireNode';

/** What the wire tool uses of the canvas manager. */
export interface NodeToolManager {
  app: Application;
  scale(): number;
  offset(): WorldPoint;
  addToCanvas(element: WireNode, position?: WorldPoint, selectable?: boolean): void;
  removeFromCanvas(element: WireNode): void;
}

export type NodeToolState = 'INACTIVE' | 'FIRST' | 'SECOND';

const PREVIEW_INTERVAL_MS = 200;

/** The "Nó" button and the two pointer releases that draw a wire, with a preview that follows the pointer. */
export class NodeTool {
  button: Container = new Container({ label: 'wireTool' });
  buttonGraphics: Graphics = new Graphics();
  buttonText: Text;
  firstPoint: WorldPoint | undefined = undefined;
  secondPoint: WorldPoint | undefined = undefined;
  tempLine: WireNode | undefined = undefined;
  elapsed = 0;
  lastDraw = 0;
  state: NodeToolState = 'INACTIVE';
  manager: NodeToolManager;

  constructor(manager: NodeToolManager) {
    this.manager = manager;
    this.buttonGraphics.roundRect(0, 0, 50, 50, 10).fill(14277081);
    this.buttonText = new Text({ text: 'Nó', style: { fill: 0, fontSize: 16 } });
    this.buttonText.position.set(12, 15);
    this.button.addChild(this.buttonGraphics, this.buttonText);
    manager.app.stage.addChild(this.button);
    this.setupEvents();
    manager.app.ticker.add(this.loop);
  }

  setupEvents(): void {
    this.button.eventMode = 'static';
    this.button.cursor = 'pointer';
    // A click is emitted after its release has reached the stage, so that release is not taken as a point.
    this.button.on('click', () => {
      if (this.state !== 'INACTIVE') return;
      const stage = this.manager.app.stage;
      stage.cursor = 'crosshair';
      stage.on('pointerup', this.handleDrawLine);
      this.state = 'FIRST';
    });
  }

  private toWorld(event: FederatedPointerEvent): WorldPoint {
    const scale = this.manager.scale();
    const offset = this.manager.offset();
    return { x: event.clientX / scale - offset.x, y: event.clientY / scale - offset.y };
  }

  handleDrawLine = (event: FederatedPointerEvent): void => {
    const stage = this.manager.app.stage;
    if (this.state === 'FIRST') {
      this.state = 'SECOND';
      this.firstPoint = this.toWorld(event);
      stage.on('pointermove', this.handleUpdateTempLine);
    } else if (this.state === 'SECOND') {
      stage.off('pointermove', this.handleUpdateTempLine);
      stage.off('pointerup', this.handleDrawLine);
      stage.cursor = 'pointer';
      this.state = 'INACTIVE';
      this.secondPoint = this.toWorld(event);
      this.drawCompleteLine();
    }
  };

  // The event system repeats the last move now and then while the pointer rests: that is no new point.
  handleUpdateTempLine = (event: FederatedPointerEvent): void => {
    const point = this.toWorld(event);
    if (this.secondPoint && point.x === this.secondPoint.x && point.y === this.secondPoint.y) return;
    this.secondPoint = point;
    invalidate();
  };

  loop = (ticker: Ticker): void => {
    this.elapsed += ticker.deltaMS;
    this.button.position.set(this.manager.app.screen.width / 2 - 200, 30);
    if (this.state === 'SECOND' && this.firstPoint && this.secondPoint && this.elapsed - this.lastDraw > PREVIEW_INTERVAL_MS) {
      this.dropPreview();
      this.tempLine = new WireNode(this.firstPoint, this.secondPoint, true);
      this.manager.addToCanvas(this.tempLine);
      this.lastDraw = this.elapsed;
    }
    // Frames are drawn on request only: until the preview reaches the pointer, the next frame is asked for.
    if (this.state === 'SECOND' && this.secondPoint && this.tempLine?.pointB !== this.secondPoint) invalidate();
  };

  // A preview is rebuilt up to five times a second while a wire is drawn: each one removed is destroyed too,
  // so that its drawing does not stay behind in the renderer.
  private dropPreview(): void {
    if (!this.tempLine) return;
    this.manager.removeFromCanvas(this.tempLine);
    this.tempLine.getElement().destroy({ children: true });
    this.tempLine = undefined;
  }

  /** Replaces the preview by the finished wire, selectable, at world (0,0). */
  drawCompleteLine(): void {
    if (!this.firstPoint || !this.secondPoint) return;
    this.dropPreview();
    this.manager.addToCanvas(new WireNode(this.firstPoint, this.secondPoint), { x: 0, y: 0 }, true);
    this.firstPoint = undefined;
    this.secondPoint = undefined;
  }
}
