// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { backend, settle } from '../testing/recordingBackend';
import { ConnectionManager } from './ConnectionManager';
import { WireNode } from '../wires/WireNode';
import { createAndGate } from '../elements/GateElement';
import { SourceElement } from '../elements/SourceElement';
import { OutputElement } from '../elements/OutputElement';

vi.mock('../backend/backendBindings', async () => (await import('../testing/recordingBackend')).bindings);

const wire = () => new WireNode({ x: 0, y: 0 }, { x: 10, y: 0 });

describe('ConnectionManager', () => {
  let manager: ConnectionManager;
  beforeEach(() => {
    backend.reset();
    manager = new ConnectionManager();
  });
  afterEach(() => vi.restoreAllMocks());

  describe('link groups', () => {
    it('merges two groups into the first when a link joins them, leaving the other groups in place', async () => {
      const [a, b, c, d, e, f, g, h] = Array.from({ length: 8 }, wire);
      await manager.addNodesConnection(e, f);
      await manager.addNodesConnection(a, b);
      await manager.addNodesConnection(c, d);
      await manager.addNodesConnection(g, h);
      await manager.addNodesConnection(b, c);
      expect(manager.getNodeLinks()).toEqual([
        [e, f],
        [a, b, c, d],
        [g, h],
      ]);
    });

    it('keeps one group when the same pair is linked twice, even with both requests in flight', async () => {
      const [a, b] = [wire(), wire()];
      await Promise.all([manager.addNodesConnection(a, b), manager.addNodesConnection(a, b)]);
      await manager.addNodesConnection(a, b);
      expect(manager.getNodeLinks()).toEqual([[a, b]]);
    });

    it('appends a wire to the group of the one it links to, whichever side it is on', async () => {
      const [a, b, c, d] = Array.from({ length: 4 }, wire);
      await manager.addNodesConnection(a, b);
      await manager.addNodesConnection(c, a);
      expect(manager.getNodeLinks()).toEqual([[a, b, c]]);
      await manager.addNodesConnection(d, c);
      expect(manager.getNodeLinks()).toEqual([[a, b, c, d]]);
      expect(manager.getLinkedNodes(b)).toEqual([a, b, c, d]);
      expect(manager.getLinkedNodes(b)).not.toBe(manager.getNodeLinks()[0]);
    });

    it('asks the back end to link the second wire with the first', async () => {
      const [a, b] = [wire(), wire()];
      const [idOfA, idOfB] = [await a.id, await b.id];
      await manager.addNodesConnection(a, b);
      expect(backend.named('LinkNodes')).toEqual([[idOfB, idOfA]]);
    });

    it('leaves the groups as they were when the back end refuses the link, and writes the refusal down', async () => {
      const [a, b, c] = [wire(), wire(), wire()];
      await manager.addNodesConnection(a, b);
      const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
      backend.answerWith('LinkNodes', () => Promise.reject(new Error('both nets are driven')));
      await expect(manager.addNodesConnection(c, a)).resolves.toBeUndefined();
      expect(manager.getNodeLinks()).toEqual([[a, b]]);
      expect(consoleError).toHaveBeenCalledWith(new Error('both nets are driven'));
    });

    it('lets a wire leave its group, and drops a group left empty, sending nothing', async () => {
      const [a, b, c, d, lone] = Array.from({ length: 5 }, wire);
      await manager.addNodesConnection(a, b);
      await manager.addNodesConnection(a, c);
      await manager.addNodesConnection(d, lone);
      const calls = backend.calls.length;
      manager.leaveLinkGroup(b);
      manager.leaveLinkGroup(b);
      expect(manager.getNodeLinks()).toEqual([
        [a, c],
        [d, lone],
      ]);
      manager.leaveLinkGroup(d);
      manager.leaveLinkGroup(lone);
      expect(manager.getNodeLinks()).toEqual([[a, c]]);
      expect(backend.calls.length).toBe(calls);
    });

    it('gives a wire in no group a list of itself', () => {
      const a = wire();
      expect(manager.getLinkedNodes(a)).toEqual([a]);
    });
  });

  describe('attachments', () => {
    beforeEach(() => {
      vi.spyOn(console, 'log').mockImplementation(() => {});
    });

    it('records an attachment only once the back end has answered, and paints the dot then', async () => {
      const gate = createAndGate();
      const w = wire();
      backend.hold('AttachNodeToInput');
      const setConnected = vi.spyOn(gate.inputs[1], 'setConnected');
      const request = manager.addConnection(w, gate.inputs[1]);
      await settle();
      expect(backend.named('AttachNodeToInput')).toEqual([[await w.id, await gate.id, 1]]);
      expect(manager.getConnections()).toEqual([]);
      expect(setConnected).not.toHaveBeenCalled();
      backend.release('AttachNodeToInput');
      await request;
      expect(manager.getConnections()).toEqual([{ node: w, terminal: gate.inputs[1] }]);
      expect(setConnected).toHaveBeenCalledWith(true);
      expect(w.connectionManager).toBe(manager);
      expect(gate.inputs[1].connectionManager).toBe(manager);
    });

    it('refuses a second wire on an input already recorded, without a call', async () => {
      const gate = createAndGate();
      await manager.addConnection(wire(), gate.inputs[0]);
      const before = backend.calls.length;
      const second = wire();
      await expect(manager.addConnection(second, gate.inputs[0])).rejects.toThrow('input is already connected to a node');
      expect(backend.calls.slice(before).map((call) => call.name)).toEqual(['CreateNode']);
      expect(manager.getConnections()).toHaveLength(1);
      expect(second.connectionManager).toBeUndefined();
    });

    it('refuses a second output for a wire already recorded on one, without a call', async () => {
      const [first, second] = [new SourceElement(), new SourceElement()];
      const w = wire();
      await manager.addConnection(w, first.output);
      const setConnected = vi.spyOn(second.output, 'setConnected');
      await expect(manager.addConnection(w, second.output)).rejects.toThrow('node is already connected to an output');
      expect(backend.named('AttachNodeToOutput')).toHaveLength(1);
      expect(setConnected).not.toHaveBeenCalled();
    });

    it('attaches a wire drawn between two outputs to both, and detaches both when it is deleted', async () => {
      const [left, right] = [new SourceElement(), new SourceElement()];
      const w = wire();
      await Promise.all([manager.addConnection(w, left.output), manager.addConnection(w, right.output)]);
      expect(backend.named('AttachNodeToOutput')).toEqual([
        [await w.id, await left.id],
        [await w.id, await right.id],
      ]);
      expect(manager.getConnections()).toHaveLength(2);
      await w.clear();
      expect(backend.named('UnattachOutputFromNode')).toEqual([
        [await left.id, await w.id],
        [await right.id, await w.id],
      ]);
      expect(manager.getConnections()).toEqual([]);
    });

    it('sends one detach per record when a wire and the component at its end are deleted together', async () => {
      const source = new SourceElement();
      const lamp = new OutputElement();
      const w = wire();
      await manager.addConnection(w, source.output);
      await manager.addConnection(w, lamp.input);
      // As a deletion does it: every clear started at once, none awaited.
      await Promise.all([w.clear(), lamp.clear(), source.clear()]);
      expect(backend.named('UnattachOutputFromNode')).toEqual([[await source.id, await w.id]]);
      expect(backend.named('UnattachInputFromNode')).toEqual([[await lamp.id, 0]]);
    });

    it('keeps an output dot connected when one of its two wires goes, and paints it open when the last goes', async () => {
      const source = new SourceElement();
      const [one, two] = [wire(), wire()];
      await manager.addConnection(one, source.output);
      await manager.addConnection(two, source.output);
      const dot = source.output;
      await one.clear();
      expect(dot.element.tint).toBe(dot.COLOR_CONNECTED);
      // The detach names the deleted wire, so the other one stays driven.
      expect(backend.named('UnattachOutputFromNode')).toEqual([[await source.id, await one.id]]);
      expect(manager.getConnections()).toEqual([{ node: two, terminal: source.output }]);
      await two.clear();
      expect(dot.element.tint).toBe(dot.COLOR_OPEN);
    });

    it('hands out copies of its records', async () => {
      const source = new SourceElement();
      const w = wire();
      await manager.addConnection(w, source.output);
      const copy = manager.getConnections();
      copy[0].node = wire();
      copy.push(copy[0]);
      expect(manager.getConnections()).toEqual([{ node: w, terminal: source.output }]);
    });
  });
});
