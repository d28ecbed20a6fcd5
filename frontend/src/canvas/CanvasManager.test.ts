import type { FederatedPointerEvent } from 'pixi.js';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBackend, settle, type FakeBackend } from '../testing/fakeBackend';
import { createAndGate } from '../elements/GateElement';
import { OutputElement } from '../elements/OutputElement';
import { SourceElement } from '../elements/SourceElement';
import { circuitStore } from '../stores/circuitStore.svelte';
import { WireNode } from '../wires/WireNode';
import { makeTestCanvas, type TestCanvas } from '../testing/testCanvas';

function press(button: number, clientX: number, clientY: number) {
  return { button, clientX, clientY } as FederatedPointerEvent;
}

describe('CanvasManager', () => {
  let backend: FakeBackend;
  let canvas: TestCanvas;

  beforeEach(() => {
    vi.spyOn(console, 'debug').mockImplementation(() => {});
    vi.spyOn(console, 'log').mockImplementation(() => {});
    backend = installFakeBackend();
    circuitStore.clear();
    canvas = makeTestCanvas();
  });
  afterEach(() => {
    canvas.manager.destroy();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  describe('end-point tests of a new wire', () => {
    // A source placed at (0, 0) has its output terminal's dot centred on (100, 40).
    function placeSource(): SourceElement {
      const source = new SourceElement();
      canvas.manager.addToCanvas(source, { x: 0, y: 0 }, true);
      return source;
    }

    it.each([
      ['2.9 on both axes, scale 1', 1, 2.9, 2.9, true],
      ['3 on x', 1, 3, 0, false],
      ['3 on y', 1, 0, 3, false],
      ['2.9 on both axes, zoomed in', 4, 2.9, -2.9, true],
      ['3 on x, zoomed in', 4, -3, 0, false],
    ])('attaches an end %s from the terminal only when strictly inside', (_name, scale, dx, dy, attached) => {
      placeSource();
      if (scale !== 1) {
        canvas.stage.emit('wheel', { deltaY: -100 * (scale - 1), clientX: 37, clientY: 11, ctrlKey: true } as never);
        canvas.frame();
      }
      const addConnection = vi.spyOn(canvas.manager.connectionManager, 'addConnection');
      const wire = new WireNode({ x: 100 + dx, y: 40 + dy }, { x: 300, y: 300 });
      canvas.manager.addToCanvas(wire, { x: 0, y: 0 }, true);
      expect(addConnection).toHaveBeenCalledTimes(attached ? 1 : 0);
    });

    it('attaches both ends, in list order, and sends the attach call once the node exists', async () => {
      const source = placeSource();
      const output = new OutputElement();
      canvas.manager.addToCanvas(output, { x: 200, y: 0 }, true);
      const wire = new WireNode({ x: 101, y: 41 }, { x: 199, y: 39 });
      canvas.manager.addToCanvas(wire, { x: 0, y: 0 }, true);
      await settle();
      expect(backend.argsOf('AttachNodeToOutput')).toEqual([[await wire.id, await source.id]]);
      expect(backend.argsOf('AttachNodeToInput')).toEqual([[await wire.id, await output.id, 0]]);
    });

    it.each([
      ['1.9 beside the segment', { x: 50, y: 1.9 }, 1],
      ['2 beside the segment', { x: 50, y: 2 }, 0],
      ['past the end by less than 2, inside both segment boxes', { x: 101, y: 1.9 }, 2],
      ['past the end by 2', { x: 102, y: 0 }, 0],
    ])('links to another wire with an end %s', (_name, end, links) => {
      const old = new WireNode({ x: 0, y: 0 }, { x: 100, y: 0 });
      canvas.manager.addToCanvas(old, { x: 0, y: 0 }, true);
      const link = vi.spyOn(canvas.manager.connectionManager, 'addNodesConnection');
      const wire = new WireNode(end, { x: 500, y: 500 });
      canvas.manager.addToCanvas(wire, { x: 0, y: 0 }, true);
      expect(link).toHaveBeenCalledTimes(links);
      if (links > 0) expect(link).toHaveBeenCalledWith(wire, old);
    });

    it("asks twice for a link when the end lies near the other wire's corner", () => {
      const old = new WireNode({ x: 0, y: 0 }, { x: 100, y: 50 }); // corner at (100, 0)
      canvas.manager.addToCanvas(old, { x: 0, y: 0 }, true);
      const link = vi.spyOn(canvas.manager.connectionManager, 'addNodesConnection');
      canvas.manager.addToCanvas(new WireNode({ x: 101, y: 1 }, { x: 400, y: 400 }), { x: 0, y: 0 }, true);
      expect(link).toHaveBeenCalledTimes(2);
    });

    it('tests neither a preview nor a wire placed with a file id, and lists neither as a component', () => {
      placeSource();
      const old = new WireNode({ x: 0, y: 0 }, { x: 100, y: 0 });
      canvas.manager.addToCanvas(old, { x: 0, y: 0 }, true);
      const attach = vi.spyOn(canvas.manager.connectionManager, 'addConnection');
      const link = vi.spyOn(canvas.manager.connectionManager, 'addNodesConnection');
      canvas.manager.addToCanvas(new WireNode({ x: 100, y: 40 }, { x: 50, y: 0 }, true));
      canvas.manager.addToCanvas(new WireNode({ x: 100, y: 40 }, { x: 50, y: 0 }), { x: 0, y: 0 }, true, 'file-id');
      expect(attach).not.toHaveBeenCalled();
      expect(link).not.toHaveBeenCalled();
      expect(canvas.manager.canvasComponents).toHaveLength(1);
    });

    it('no longer sees the terminals of a deleted component', () => {
      const source = placeSource();
      canvas.manager.select([source]);
      canvas.manager.deleteSelection();
      const attach = vi.spyOn(canvas.manager.connectionManager, 'addConnection');
      canvas.manager.addToCanvas(new WireNode({ x: 100, y: 40 }, { x: 300, y: 300 }), { x: 0, y: 0 }, true);
      expect(attach).not.toHaveBeenCalled();
    });
  });

  it('marks the circuit changed for elements placed without a file id only', () => {
    canvas.manager.addToCanvas(createAndGate(), { x: 0, y: 0 }, true, 'from-file');
    expect(circuitStore.isChanged).toBe(false);
    canvas.manager.addToCanvas(createAndGate(), { x: 0, y: 0 }, true);
    expect(circuitStore.isChanged).toBe(true);
  });

  it('throws for an element that is not on the canvas', () => {
    expect(() => canvas.manager.getManagedElement(createAndGate())).toThrow('managed element not found');
  });

  describe('level poll', () => {
    it('makes one read call per wire, source and output every 100 ms, none for gates or the preview', async () => {
      canvas.manager.destroy();
      vi.useFakeTimers();
      canvas = makeTestCanvas();
      canvas.manager.addToCanvas(new WireNode({ x: 0, y: 0 }, { x: 10, y: 10 }), { x: 0, y: 0 }, true, 'w1');
      canvas.manager.addToCanvas(new WireNode({ x: 0, y: 50 }, { x: 10, y: 60 }), { x: 0, y: 0 }, true, 'w2');
      canvas.manager.addToCanvas(new WireNode({ x: 0, y: 0 }, { x: 5, y: 5 }, true));
      canvas.manager.addToCanvas(new SourceElement(), { x: 0, y: 100 }, true);
      canvas.manager.addToCanvas(new OutputElement(), { x: 0, y: 200 }, true);
      canvas.manager.addToCanvas(createAndGate(), { x: 0, y: 300 }, true);
      backend.hold('ReadNodeState'); // unanswered reads do not hold the next tick back
      const reads = () =>
        backend.calls
          .filter((call) => call.method.startsWith('Read'))
          .map((call) => call.method)
          .sort();
      await vi.advanceTimersByTimeAsync(99);
      expect(reads()).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(reads()).toEqual(['ReadNodeState', 'ReadNodeState', 'ReadOutputState', 'ReadSourceState']);
      await vi.advanceTimersByTimeAsync(100);
      expect(reads()).toHaveLength(8);
      canvas.manager.destroy();
      await vi.advanceTimersByTimeAsync(1000);
      expect(reads()).toHaveLength(8);
    });
  });

  describe('view', () => {
    it('repositions the placed elements in the frame after the view changed, and resets it', () => {
      const gate = createAndGate();
      canvas.manager.addToCanvas(gate, { x: 10, y: 20 }, true);
      canvas.stage.emit('wheel', { deltaY: -100, clientX: 0, clientY: 0, ctrlKey: true } as never);
      canvas.stage.emit('wheel', { deltaY: 20, clientX: 0, clientY: 0, ctrlKey: false } as never);
      expect(gate.getElement().x).toBe(10);
      canvas.frame();
      expect(gate.getElement().scale.x).toBe(2);
      expect(gate.getElement().position).toMatchObject({ x: 20, y: (20 - 10) * 2 });
      canvas.manager.resetView();
      canvas.frame();
      expect(canvas.manager.scale()).toBe(1);
      expect(canvas.manager.offset()).toEqual({ x: 0, y: 0 });
      expect(gate.getElement().position).toMatchObject({ x: 10, y: 20 });
    });

    it('draws only the elements on the screen, following the view in the same frame', () => {
      const near = createAndGate();
      const far = createAndGate();
      const wire = new WireNode({ x: -100, y: 300 }, { x: 5100, y: 300 });
      canvas.manager.addToCanvas(near, { x: 10, y: 20 }, true);
      canvas.manager.addToCanvas(far, { x: 5000, y: 20 }, true);
      canvas.manager.addToCanvas(wire, { x: 0, y: 0 }, true);
      canvas.frame();
      expect([near, far, wire].map((element) => element.getElement().culled)).toEqual([false, true, false]);
      canvas.manager.incrementOffset(-4990, 0);
      canvas.frame();
      expect([near, far, wire].map((element) => element.getElement().culled)).toEqual([true, false, false]);
    });
  });

  describe('selection', () => {
    function linkedTrio() {
      const [a, b, c] = [0, 1, 2].map((i) => new WireNode({ x: 0, y: i * 100 }, { x: 50, y: i * 100 }));
      for (const wire of [a, b, c]) canvas.manager.addToCanvas(wire, { x: 0, y: 0 }, true, `w${a === wire ? 1 : 2}`);
      canvas.manager.connectionManager.nodeConnections.push([a, b, c]);
      return [a, b, c];
    }

    it("brings a wire's whole link group along and drops repeats", () => {
      const [a, b, c] = linkedTrio();
      const gate = createAndGate();
      canvas.manager.addToCanvas(gate, { x: 300, y: 0 }, true);
      canvas.manager.select([b, gate, c, a]);
      expect(canvas.manager.selected).toEqual([a, b, c, gate]);
      expect(a.getElement().alpha).toBe(0.5);
      canvas.manager.select([gate]);
      expect(a.getElement().alpha).toBe(1);
      expect(canvas.manager.selected).toEqual([gate]);
    });

    it('selects on a click and clears on Escape', () => {
      const [a, b, c] = linkedTrio();
      b.getElement().emit('click', press(0, 0, 0));
      expect(canvas.manager.selected).toEqual([a, b, c]);
      document.dispatchEvent(new KeyboardEvent('keyup', { key: 'Escape' }));
      expect(canvas.manager.selected).toEqual([]);
    });

    it('takes with the rubber band what lies entirely inside it, drawn in either direction', () => {
      const [a, b, c] = linkedTrio();
      const gate = createAndGate();
      canvas.manager.addToCanvas(gate, { x: 300, y: 0 }, true);
      const band = (from: [number, number], to: [number, number]) => {
        canvas.stage.emit('pointerdown', { ...press(0, ...from), target: canvas.stage } as never);
        canvas.stage.emit('pointermove', press(0, ...to));
        canvas.stage.emit('pointerup', press(0, ...to));
      };
      band([-10, -10], [60, 10]); // encloses wire a only, which brings its group
      expect(canvas.manager.selected).toEqual([a, b, c]);
      band([350, 100], [290, -10]); // cuts through the gate
      expect(canvas.manager.selected).toEqual([]);
      band([420, 100], [290, -10]);
      expect(canvas.manager.selected).toEqual([gate]);
      band([5, 5], [5, 5]); // a click on empty canvas
      expect(canvas.manager.selected).toEqual([]);
    });

    it('moves only the pressed element, by the travel over the scale, on release', () => {
      const gate = createAndGate();
      canvas.manager.addToCanvas(gate, { x: 10, y: 10 }, true, 'g');
      canvas.stage.emit('wheel', { deltaY: -100, clientX: 0, clientY: 0, ctrlKey: true } as never);
      canvas.frame();
      gate.getElement().emit('pointerdown', press(0, 100, 100));
      canvas.stage.emit('pointermove', press(0, 130, 200));
      canvas.stage.emit('pointermove', press(0, 160, 130));
      expect(canvas.manager.getManagedElement(gate).position).toEqual({ x: 10, y: 10 });
      expect(circuitStore.isChanged).toBe(false);
      canvas.stage.emit('pointerup', press(0, 160, 130));
      expect(canvas.manager.getManagedElement(gate).position).toEqual({ x: 40, y: 25 });
      expect(gate.getElement().position).toMatchObject({ x: 80, y: 50 });
      expect(circuitStore.isChanged).toBe(true);
      canvas.stage.emit('pointermove', press(0, 500, 500));
      canvas.stage.emit('pointerup', press(0, 500, 500));
      expect(canvas.manager.getManagedElement(gate).position).toEqual({ x: 40, y: 25 });
    });
  });

  describe('deletion', () => {
    it('does nothing, not even the changed mark, with an empty selection', () => {
      canvas.manager.deleteSelection();
      expect(circuitStore.isChanged).toBe(false);
    });

    it('detaches every recorded attachment once, and a second Delete sends nothing', async () => {
      const source = new SourceElement();
      canvas.manager.addToCanvas(source, { x: 0, y: 0 }, true, 's');
      const gate = createAndGate();
      canvas.manager.addToCanvas(gate, { x: 200, y: 0 }, true, 'g');
      // Two unlinked wires from the source's output (100, 40); the second also ends on the gate's second
      // input (200, 60).
      const second = new WireNode({ x: 97.5, y: 37.5 }, { x: 200, y: 60 });
      const first = new WireNode({ x: 102.5, y: 42.5 }, { x: 102.5, y: 300 });
      canvas.manager.addToCanvas(second, { x: 0, y: 0 }, true);
      canvas.manager.addToCanvas(first, { x: 0, y: 0 }, true);
      await settle();
      canvas.manager.select([source, second]);
      circuitStore.clear();
      const backendCalls = backend.calls.length;
      canvas.manager.deleteSelection();
      expect(canvas.manager.canvasElements.map((wrapper) => wrapper.element)).toStrictEqual([gate, first]);
      expect(canvas.manager.canvasComponents).toEqual([gate]);
      expect(circuitStore.isChanged).toBe(true);
      await settle();
      const sourceId = await source.id;
      const detaches = backend.calls.slice(backendCalls);
      expect(detaches.map((call) => call.method).sort()).toEqual(['UnattachInputFromNode', 'UnattachOutputFromNode', 'UnattachOutputFromNode']);
      expect(backend.argsOf('UnattachInputFromNode')).toEqual([[await gate.id, 1]]);
      expect(backend.argsOf('UnattachOutputFromNode')).toEqual([
        [sourceId, await second.id],
        [sourceId, await first.id],
      ]);

      circuitStore.clear();
      const before = backend.calls.length;
      canvas.manager.deleteSelection();
      await settle();
      expect(backend.calls.length).toBe(before);
      expect(circuitStore.isChanged).toBe(true);
    });

    it('takes a deleted wire out of its link group and drops a group left empty', () => {
      const [a, b] = [new WireNode({ x: 0, y: 0 }, { x: 1, y: 1 }), new WireNode({ x: 0, y: 5 }, { x: 1, y: 6 })];
      const lone = new WireNode({ x: 0, y: 9 }, { x: 1, y: 9 });
      for (const wire of [a, b, lone]) canvas.manager.addToCanvas(wire, { x: 0, y: 0 }, true, String(Math.random()));
      const groups = canvas.manager.connectionManager.getNodeLinks();
      groups.push([a, b], [lone]);
      canvas.manager.removeFromCanvas(a);
      expect(groups).toEqual([[b], [lone]]);
      canvas.manager.removeFromCanvas(lone);
      expect(groups).toEqual([[b]]);
      canvas.manager.removeFromCanvas(lone); // removing again changes nothing
      expect(groups).toEqual([[b]]);
    });

    it('leaves a removed element deaf to the stage', () => {
      const gate = createAndGate();
      canvas.manager.addToCanvas(gate, { x: 0, y: 0 }, true, 'g');
      gate.getElement().emit('pointerdown', press(0, 0, 0));
      canvas.manager.removeFromCanvas(gate);
      canvas.stage.emit('pointermove', press(0, 50, 50));
      canvas.stage.emit('pointerup', press(0, 50, 50));
      expect(circuitStore.isChanged).toBe(false);
    });
  });
});
