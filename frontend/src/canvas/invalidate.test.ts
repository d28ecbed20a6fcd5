import type { FederatedPointerEvent } from 'pixi.js';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SourceElement } from '../elements/SourceElement';
import { OutputElement } from '../elements/OutputElement';
import { circuitStore } from '../stores/circuitStore.svelte';
import { installFakeBackend, type FakeBackend } from '../testing/fakeBackend';
import { makeTestCanvas, type TestCanvas } from '../testing/testCanvas';
import { NodeTool } from '../wires/NodeTool';
import { WireNode } from '../wires/WireNode';
import { drawOnRequest, invalidate, type FrameRequests } from './invalidate';

const pointer = (button: number, clientX: number, clientY: number) => ({ button, clientX, clientY }) as FederatedPointerEvent;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'setInterval', 'clearInterval', 'setTimeout', 'clearTimeout'] });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('drawOnRequest', () => {
  let runs: number;
  let onFrame: () => void;
  let requests: FrameRequests;
  beforeEach(() => {
    runs = 0;
    onFrame = () => {};
    requests = drawOnRequest({
      ticker: {
        update: () => {
          runs += 1;
          onFrame();
        },
      },
    });
  });
  afterEach(() => requests.stop());
  const framesDrawn = () => {
    vi.advanceTimersToNextFrame();
    const count = runs;
    runs = 0;
    return count;
  };

  it('runs the ticker once in the next frame for any number of requests, and never without one', () => {
    expect(framesDrawn()).toBe(0);
    invalidate();
    invalidate();
    requests.invalidate();
    expect(runs).toBe(0);
    expect(framesDrawn()).toBe(1);
    expect(framesDrawn()).toBe(0);
  });

  it('draws the next frame too when a frame asks for it', () => {
    let again = 2;
    onFrame = () => {
      if (again-- > 0) invalidate();
    };
    invalidate();
    expect([framesDrawn(), framesDrawn(), framesDrawn(), framesDrawn()]).toEqual([1, 1, 1, 0]);
  });

  it('draws nothing once stopped, a pending frame included', () => {
    invalidate();
    requests.stop();
    invalidate();
    expect(framesDrawn()).toBe(0);
  });
});

describe('what asks for a frame on the canvas', () => {
  let backend: FakeBackend;
  let canvas: TestCanvas;
  let requests: FrameRequests;
  let frames: number;

  beforeEach(() => {
    vi.spyOn(console, 'debug').mockImplementation(() => {});
    vi.spyOn(console, 'log').mockImplementation(() => {});
    backend = installFakeBackend();
    circuitStore.clear();
    canvas = makeTestCanvas();
    frames = 0;
    // The ticker of a real application: every per-frame callback once, then the drawing.
    requests = drawOnRequest({
      ticker: {
        update: () => {
          frames += 1;
          canvas.frame();
        },
      },
    });
  });
  afterEach(() => {
    requests.stop();
    canvas.manager.destroy();
  });
  const framesDrawn = () => {
    vi.advanceTimersToNextFrame();
    const count = frames;
    frames = 0;
    return count;
  };

  it('draws nothing while the poll reads unchanged levels, and one frame when a level changes', async () => {
    const source = new SourceElement();
    const lamp = new OutputElement();
    canvas.manager.addToCanvas(source, { x: 0, y: 0 }, true);
    canvas.manager.addToCanvas(lamp, { x: 200, y: 0 }, true);
    await vi.advanceTimersByTimeAsync(100);
    framesDrawn();
    for (let tick = 0; tick < 5; tick++) await vi.advanceTimersByTimeAsync(100);
    expect(framesDrawn()).toBe(0);
    backend.levels.set(await lamp.id, 'HIGH');
    await vi.advanceTimersByTimeAsync(100);
    expect(framesDrawn()).toBe(1);
  });

  it.each<[string, (canvas: TestCanvas) => void]>([
    ['a placed part', (c) => c.manager.addToCanvas(new SourceElement(), { x: 0, y: 0 }, true)],
    ['a zoom', (c) => c.stage.emit('wheel', { deltaY: -10, clientX: 0, clientY: 0, ctrlKey: true } as never)],
    ['a pan by the wheel', (c) => c.stage.emit('wheel', { deltaY: 10, clientX: 0, clientY: 0, ctrlKey: false } as never)],
    [
      'a pan by the right button',
      (c) => {
        c.stage.emit('rightdown', pointer(2, 0, 0));
        c.stage.emit('pointermove', pointer(2, 30, 40));
      },
    ],
    [
      'the rubber band',
      (c) => {
        c.stage.emit('pointerdown', { ...pointer(0, 10, 10), target: c.stage } as never);
        c.stage.emit('pointermove', pointer(0, 60, 60));
      },
    ],
  ])('draws %s in the next frame', (_what, change) => {
    framesDrawn();
    change(canvas);
    expect(framesDrawn()).toBe(1);
  });

  it('draws "Centralizar" and a pan to the same place only when they change the view', () => {
    framesDrawn();
    canvas.manager.resetView();
    canvas.stage.emit('rightdown', pointer(2, 0, 0));
    canvas.stage.emit('pointermove', pointer(2, 0, 0));
    expect(framesDrawn()).toBe(0);
    canvas.stage.emit('pointermove', pointer(2, 30, 40));
    expect(framesDrawn()).toBe(1);
    canvas.stage.emit('pointermove', pointer(2, 30, 40));
    expect(framesDrawn()).toBe(0);
    canvas.manager.resetView();
    expect(framesDrawn()).toBe(1);
  });

  it('draws a selection, a moved part and a deletion', () => {
    const source = new SourceElement();
    canvas.manager.addToCanvas(source, { x: 0, y: 0 }, true);
    framesDrawn();
    canvas.manager.select([source]);
    expect(framesDrawn()).toBe(1);
    source.getElement().emit('pointerdown', pointer(0, 10, 10));
    canvas.stage.emit('pointermove', pointer(0, 50, 10));
    canvas.stage.emit('pointerup', pointer(0, 50, 10));
    expect(framesDrawn()).toBe(1);
    canvas.manager.deleteSelection();
    expect(framesDrawn()).toBe(1);
  });

  it('draws the wire tool preview until it has caught up with the pointer, then nothing while it rests', () => {
    const tool = new NodeTool(canvas.manager);
    tool.button.emit('click', pointer(0, 0, 0));
    tool.handleDrawLine(pointer(0, 100, 100));
    framesDrawn();
    tool.handleUpdateTempLine(pointer(0, 200, 150));
    let drawn = 0;
    while (framesDrawn() > 0) drawn += 1;
    expect(drawn).toBeGreaterThan(1);
    expect(tool.tempLine).toBeInstanceOf(WireNode);
    expect(tool.tempLine!.getEndPoints()[1]).toEqual({ x: 200, y: 150 });
    // The event system's repeat of the last move, the pointer at rest.
    tool.handleUpdateTempLine(pointer(0, 200, 150));
    expect(framesDrawn()).toBe(0);
  });
});
