// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { backend, settle } from '../testing/recordingBackend';
import { WireNode } from './WireNode';

vi.mock('../backend/backendBindings', async () => (await import('../testing/recordingBackend')).bindings);

describe('WireNode', () => {
  beforeEach(() => backend.reset());

  it.each([
    [
      { x: 0, y: 0 },
      { x: 10, y: 10 },
      { x: 0, y: 10 },
    ],
    [
      { x: 0, y: 0 },
      { x: 100, y: 30 },
      { x: 100, y: 0 },
    ],
    [
      { x: 0, y: 0 },
      { x: -30, y: -100 },
      { x: 0, y: -100 },
    ],
    [
      { x: 5, y: 5 },
      { x: 5, y: 5 },
      { x: 5, y: 5 },
    ],
  ])('from %o to %o turns at %o', (a, b, corner) => {
    const wire = new WireNode(a, b);
    expect(wire.getPoints()).toEqual([a, corner, b]);
    expect(wire.getEndPoints()).toEqual([a, b]);
    expect(wire.getEndPoints()[0]).not.toBe(a);
  });

  it('creates its node when built and polls it, redrawing undimmed on a new level only', async () => {
    const wire = new WireNode({ x: 0, y: 0 }, { x: 10, y: 0 });
    expect(backend.names()).toEqual(['CreateNode']);
    const drawLine = vi.spyOn(wire, 'drawLine');
    await wire.updateSelfState();
    expect(drawLine).not.toHaveBeenCalled();
    wire.setSelected(true);
    backend.answerWith('ReadNodeState', () => Promise.resolve('HIGH'));
    await wire.updateSelfState();
    expect(backend.named('ReadNodeState')).toEqual([[await wire.id], [await wire.id]]);
    expect(wire.state).toBe('HIGH');
    expect(drawLine).toHaveBeenCalledOnce();
    expect(wire.element.alpha).toBe(1);
  });

  it('as a preview never calls the back end, not even when deleted', async () => {
    const preview = new WireNode({ x: 0, y: 0 }, { x: 10, y: 0 }, true);
    await preview.updateSelfState();
    await preview.clear();
    await settle();
    expect(Number.isNaN(await preview.id)).toBe(true);
    expect(preview.isTemp()).toBe(true);
    expect(backend.calls).toEqual([]);
  });
});
