import type { Container } from 'pixi.js';
import type { Component } from '../elements/Component';
import { WireNode } from '../wires/WireNode';

// What the canvas needs of the things placed on it. The placed kinds have no common base: the canvas tests
// for the kind where it needs it (a wire is a `WireNode`; a component offers `getTerminals`).

/** A point in world units. */
export interface WorldPoint {
  x: number;
  y: number;
}

/** Display bounds in stage pixels. */
export interface ScreenBounds {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

/** Every placed element: components, wires and the wire tool's preview. */
export interface PlacedElement {
  getElement(): Container;
  setSelected(flag: boolean): void;
  updateSelfState(): Promise<void>;
  clear(): Promise<void>;
}

export function isComponent(element: PlacedElement): element is Component {
  return typeof (element as Partial<Component>).getTerminals === 'function';
}

export function isWire(element: PlacedElement): element is WireNode {
  return element instanceof WireNode;
}
