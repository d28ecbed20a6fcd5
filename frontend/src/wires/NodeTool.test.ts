// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { Container, type Application, type FederatedPointerEvent, type Ticker } from 'pixi.js';
import { backend } from '../testing/recordingBackend';
import { NodeTool, type NodeToolManager } from './NodeTool';
import { WireNode } from './WireNode';

vi.mock('../backend/backendBindings', async () => (await import('../testing/recordingBackend')).bindings);

function fakeManager() {
  const stage = new Container();
  const manager = {
    app: { stage, ticker: { add: vi.fn() }, screen: { width: 1000, height: 600 } } as unknown as Application,
    scale: () => 2,
    offset: () => ({ x: -100, y: -50 }),
    addToCanvas: vi.fn(),
    removeFromCanvas: vi.fn(),
  } satisfies NodeToolManager;
  return manager;
}

const at = (clientX: number, clientY: number) => ({ clientX, clientY, button: 0 }) as FederatedPointerEvent;
const frame = (deltaMS: number) => ({ deltaMS }) as Ticker;

describe('NodeTool', () => {
  let manager: ReturnType<typeof fakeManager>;
  let tool: NodeTool;
  let stage: Container;
  beforeEach(() => {
    backend.reset();
    manager = fakeManager();
    stage = manager.app.stage;
    tool = new NodeTool(manager);
  });

  it('puts its button on the stage and places it every frame', () => {
    expect(stage.children).toContain(tool.button);
    expect(manager.app.ticker.add).toHaveBeenCalledWith(tool.loop);
    tool.loop(frame(16));
    expect([tool.button.x, tool.button.y]).toEqual([300, 30]);
  });

  it('draws a wire between two releases in world coordinates, with a crosshair and then a pointer', () => {
    stage.emit('pointerup', at(10, 10));
    expect(tool.state).toBe('INACTIVE');
    tool.button.emit('click', at(0, 0));
    expect(stage.cursor).toBe('crosshair');
    tool.button.emit('click', at(0, 0));
    expect(tool.state).toBe('FIRST');
    stage.emit('pointerup', at(200, 100));
    expect(tool.state).toBe('SECOND');
    expect(tool.firstPoint).toEqual({ x: 200, y: 100 });
    stage.emit('pointerup', at(400, 300));
    expect(tool.state).toBe('INACTIVE');
    expect(stage.cursor).toBe('pointer');
    expect(manager.addToCanvas).toHaveBeenCalledOnce();
    const [wire, position, selectable] = manager.addToCanvas.mock.calls[0];
    expect(wire).toBeInstanceOf(WireNode);
    expect(wire.isTemp()).toBe(false);
    expect(wire.getEndPoints()).toEqual([
      { x: 200, y: 100 },
      { x: 300, y: 200 },
    ]);
    expect([position, selectable]).toEqual([{ x: 0, y: 0 }, true]);
    expect([tool.firstPoint, tool.secondPoint]).toEqual([undefined, undefined]);
    expect(stage.listenerCount('pointerup')).toBe(0);
    expect(stage.listenerCount('pointermove')).toBe(0);
    expect(backend.names()).toEqual(['CreateNode']);
  });

  it('rebuilds its preview at most once per 200 ms of ticker time, only after the pointer moved', () => {
    tool.button.emit('click', at(0, 0));
    stage.emit('pointerup', at(200, 100));
    tool.loop(frame(300));
    expect(manager.addToCanvas).not.toHaveBeenCalled();
    stage.emit('pointermove', at(240, 100));
    tool.loop(frame(1));
    expect(manager.addToCanvas).toHaveBeenCalledOnce();
    const first = manager.addToCanvas.mock.calls[0][0];
    expect(first.isTemp()).toBe(true);
    expect(first.getEndPoints()[1]).toEqual({ x: 220, y: 100 });
    tool.loop(frame(200));
    expect(manager.addToCanvas).toHaveBeenCalledOnce();
    tool.loop(frame(1));
    expect(manager.removeFromCanvas).toHaveBeenCalledWith(first);
    expect(first.getElement().destroyed).toBe(true);
    expect(manager.addToCanvas).toHaveBeenCalledTimes(2);
    const second = manager.addToCanvas.mock.calls[1][0];
    stage.emit('pointerup', at(260, 100));
    expect(manager.removeFromCanvas).toHaveBeenLastCalledWith(second);
    expect(second.getElement().destroyed).toBe(true);
    expect(tool.tempLine).toBeUndefined();
    expect(backend.names()).toEqual(['CreateNode']);
  });

  it('makes a wire of zero length from two releases at one point', () => {
    tool.button.emit('click', at(0, 0));
    stage.emit('pointerup', at(50, 50));
    stage.emit('pointerup', at(50, 50));
    const wire = manager.addToCanvas.mock.calls[0][0];
    expect(wire.getPoints()).toEqual([
      { x: 125, y: 75 },
      { x: 125, y: 75 },
      { x: 125, y: 75 },
    ]);
  });
});
