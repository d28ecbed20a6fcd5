// A canvas manager on a bare stage, for unit tests: no renderer, a ticker that only collects callbacks.
import { Container, Rectangle, type Application } from 'pixi.js';
import type { CircuitFile } from '../files/CircuitFile';
import { CanvasManager } from '../canvas/CanvasManager';

/** What the per-frame callbacks read of the ticker. */
export interface FrameTicker {
  deltaMS: number;
}

export interface TestCanvas {
  manager: CanvasManager;
  stage: Container;
  frameCallbacks: ((ticker: FrameTicker) => void)[];
  /** Runs one frame of 1/60 s: every registered per-frame callback once. */
  frame(): void;
}

export function makeTestCanvas(circuit?: CircuitFile): TestCanvas {
  const stage = new Container();
  stage.eventMode = 'static';
  const frameCallbacks: ((ticker: FrameTicker) => void)[] = [];
  const app = {
    stage,
    screen: new Rectangle(0, 0, 800, 600),
    ticker: {
      add: (callback: (ticker: FrameTicker) => void) => frameCallbacks.push(callback),
      remove: () => {},
    },
  } as unknown as Application;
  const manager = new CanvasManager(app, circuit);
  return { manager, stage, frameCallbacks, frame: () => frameCallbacks.forEach((callback) => callback({ deltaMS: 1000 / 60 })) };
}
