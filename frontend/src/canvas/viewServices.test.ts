import { Container, type FederatedPointerEvent, type FederatedWheelEvent } from 'pixi.js';
import { beforeEach, describe, expect, it } from 'vitest';
import { DragViewService } from './DragViewService';
import { ZoomViewService } from './ZoomViewService';

function wheel(deltaY: number, clientX = 0, clientY = 0, keys: { ctrlKey?: boolean; shiftKey?: boolean } = {}) {
  return { deltaY, deltaX: 999, clientX, clientY, ctrlKey: false, shiftKey: false, ...keys } as FederatedWheelEvent;
}
function pointer(clientX: number, clientY: number) {
  return { clientX, clientY, button: 2 } as FederatedPointerEvent;
}

describe('pan and zoom', () => {
  let stage: Container;
  let drag: DragViewService;
  let zoom: ZoomViewService;

  beforeEach(() => {
    stage = new Container();
    drag = new DragViewService(stage, () => zoom.scale);
    zoom = new ZoomViewService(stage, drag);
  });

  function zoomTo(scale: number) {
    // deltaY of -100 × (scale − 1) from scale 1 lands exactly on the scale, with the pointer at (0, 0).
    stage.emit('wheel', wheel(-100 * (scale - 1), 0, 0, { ctrlKey: true }));
    expect(zoom.scale).toBeCloseTo(scale);
  }

  it('keeps the world point under the pointer when zooming from scale 1 and offset (0, 0)', () => {
    stage.emit('wheel', wheel(-100, 200, 100, { ctrlKey: true }));
    expect(zoom.scale).toBe(2);
    expect(drag.offset).toEqual({ x: -100, y: -50 });
    // Screen (200, 100) still shows world (200, 100).
    expect(200 / zoom.scale - drag.offset.x).toBe(200);
    expect(100 / zoom.scale - drag.offset.y).toBe(100);
  });

  it('shifts the picture when zooming from another view', () => {
    stage.emit('wheel', wheel(-100, 200, 100, { ctrlKey: true }));
    stage.emit('wheel', wheel(-100, 400, 300, { ctrlKey: true }));
    expect(zoom.scale).toBe(3);
    expect(drag.offset.x).toBeCloseTo(-200);
    expect(drag.offset.y).toBeCloseTo(-133.3333333);
    expect(400 / zoom.scale - drag.offset.x).toBeCloseTo(333.3333333);
  });

  it.each([
    ['below the minimum', 1, 100, 0.5],
    ['above the maximum', 9.5, -100, 10],
    ['at the maximum', 10, -100, 10],
  ])('clamps a zoom step %s', (_name, from, deltaY, expected) => {
    if (from !== 1) zoomTo(from);
    const before = drag.offset;
    stage.emit('wheel', wheel(deltaY, 300, 200, { ctrlKey: true }));
    expect(zoom.scale).toBe(expected);
    if (from === expected) expect(drag.offset).toEqual(before);
  });

  it('pans vertically with the wheel, horizontally with Shift, never by deltaX and never while zooming', () => {
    zoomTo(2);
    const start = drag.offset;
    stage.emit('wheel', wheel(100));
    expect(drag.offset).toEqual({ x: start.x, y: start.y - 50 });
    stage.emit('wheel', wheel(100, 0, 0, { shiftKey: true }));
    expect(drag.offset).toEqual({ x: start.x - 50, y: start.y - 50 });
    stage.emit('wheel', wheel(0));
    expect(drag.offset).toEqual({ x: start.x - 50, y: start.y - 50 });
  });

  it('moves the offset by the right-drag divided by the scale, from its value at the press', () => {
    zoomTo(2);
    const start = drag.offset;
    stage.emit('rightdown', pointer(10, 10));
    stage.emit('pointermove', pointer(500, -300));
    stage.emit('pointermove', pointer(110, 50));
    stage.emit('rightup', pointer(110, 50));
    expect(drag.offset.x).toBeCloseTo(start.x + 50);
    expect(drag.offset.y).toBeCloseTo(start.y + 20);
    stage.emit('pointermove', pointer(900, 900));
    expect(drag.offset.x).toBeCloseTo(start.x + 50);
  });

  it('stops following the pointer on a release outside the canvas', () => {
    stage.emit('rightdown', pointer(0, 0));
    stage.emit('pointermove', pointer(30, 40));
    stage.emit('rightupoutside', pointer(30, 40));
    stage.emit('pointermove', pointer(100, 100));
    expect(drag.offset).toEqual({ x: 30, y: 40 });
  });
});
