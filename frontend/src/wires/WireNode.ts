import { Container, Graphics } from 'pixi.js';
import { CreateNode, ReadNodeState, type LevelWord } from '../backend/backendBindings';
import { invalidate } from '../canvas/invalidate';
import { pollLevel } from '../elements/elementParts';

/** A point in world units. */
export interface WorldPoint {
  x: number;
  y: number;
}

/** What a wire needs of the attachment records to release its attachments. */
export interface WireConnections {
  removeAllNodeConnections(node: WireNode): Promise<void>;
}

const PREVIEW_COLOR = 255;

/** A wire: one back-end node, drawn as a line with one right-angle corner between its two end points. */
export class WireNode {
  id: Promise<number>;
  element: Container = new Container();
  graphics: Graphics = new Graphics();
  _isTemp: boolean;
  internalPoints: WorldPoint[] = [];
  state: LevelWord = 'UNKNOWN';
  STATE_COLOR: Record<LevelWord, number> = { LOW: 16711680, HIGH: 65280, UNKNOWN: 0 };
  connectionManager: WireConnections | undefined = undefined;
  pointA: WorldPoint;
  pointB: WorldPoint;

  /** A preview wire (`isTemp`) never calls the back end: its id is a value that is not a number. */
  constructor(pointA: WorldPoint, pointB: WorldPoint, isTemp = false) {
    this.pointA = pointA;
    this.pointB = pointB;
    this._isTemp = isTemp;
    this.id = isTemp ? Promise.resolve(Number.NaN) : CreateNode();
    this.computeInternalPoints();
    this.traceLine();
    this.drawLine();
    this.element.addChild(this.graphics);
  }

  getElement(): Container {
    return this.element;
  }

  /** Copies of the first end, the corner and the second end. */
  getPoints(): WorldPoint[] {
    return [this.pointA, ...this.internalPoints, this.pointB].map(({ x, y }) => ({ x, y }));
  }

  getEndPoints(): WorldPoint[] {
    return [this.pointA, this.pointB].map(({ x, y }) => ({ x, y }));
  }

  isTemp(): boolean {
    return this._isTemp;
  }

  setSelected(flag: boolean): void {
    this.element.alpha = flag ? 0.5 : 1;
    invalidate();
  }

  setConnectionManager(manager: WireConnections): void {
    this.connectionManager = manager;
  }

  /** Horizontal first when the run is wider than it is high, otherwise (equal included) vertical first. */
  computeInternalPoints(): void {
    const dx = this.pointB.x - this.pointA.x;
    const dy = this.pointB.y - this.pointA.y;
    this.internalPoints.push(Math.abs(dx) > Math.abs(dy) ? { x: this.pointB.x, y: this.pointA.y } : { x: this.pointA.x, y: this.pointB.y });
  }

  /** The route, drawn once in white: its colour is a tint, so a change of level draws nothing anew. */
  private traceLine(): void {
    const corner = this.internalPoints[0];
    this.graphics
      .moveTo(this.pointA.x, this.pointA.y)
      .lineTo(corner.x, corner.y)
      .lineTo(this.pointB.x, this.pointB.y)
      .stroke({ width: 3, color: 0xffffff });
  }

  /** Shows the line in its level's colour (blue for a preview), undimmed. */
  drawLine(): void {
    this.graphics.tint = this._isTemp ? PREVIEW_COLOR : (this.STATE_COLOR[this.state] ?? 0);
    this.element.alpha = 1;
    invalidate();
  }

  updateSelfState(): Promise<void> {
    if (this._isTemp) return Promise.resolve();
    return pollLevel(this, ReadNodeState, () => this.drawLine());
  }

  /** Releases the wire's attachments, one detach call each; a wire only linked to others sends nothing. */
  async clear(): Promise<void> {
    await this.id;
    if (this.connectionManager) await this.connectionManager.removeAllNodeConnections(this);
  }
}
