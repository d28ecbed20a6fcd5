import { Graphics, GraphicsContext } from 'pixi.js';
import { invalidate } from '../canvas/invalidate';
import type { TerminalType, TerminalOwner, TerminalConnections } from './terminalTypes';

// Every terminal's dot is the same white circle, drawn once and shared; a dot shows its colour as a tint.
const DOT = new GraphicsContext().circle(0, 0, 3).fill(0xffffff);

/** The point through which a wire attaches to a component: a dot of radius 3, green until attached. */
export class Terminal {
  element: Graphics = new Graphics(DOT);
  COLOR_OPEN = 30464;
  COLOR_CONNECTED = 0;
  connectionManager: TerminalConnections | undefined = undefined;
  _type: TerminalType;
  referenceElement: TerminalOwner;
  index: number;

  constructor(type: TerminalType, referenceElement: TerminalOwner, index: number) {
    this._type = type;
    this.referenceElement = referenceElement;
    this.index = index;
    this.setConnected(false);
  }

  get type(): TerminalType {
    return this._type;
  }

  /** Paints the dot black when attached, else dark green. */
  setConnected(flag: boolean): void {
    this.element.tint = flag ? this.COLOR_CONNECTED : this.COLOR_OPEN;
    invalidate();
  }

  setConnectionManager(manager: TerminalConnections): void {
    this.connectionManager = manager;
  }

  /** The owning component's back-end id, as the promise of its create call. */
  elementId(): Promise<number> {
    return this.referenceElement.id;
  }

  connectorIndex(): number {
    return this.index;
  }

  setPosition(x: number, y: number): void {
    this.element.position.set(x, y);
  }

  /** Releases every recorded attachment of this terminal, one detach call each. */
  async disconnect(): Promise<void> {
    if (!this.connectionManager) return;
    await this.connectionManager.disconnectTerminal(this);
  }
}
