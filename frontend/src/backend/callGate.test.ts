import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as bindings from './backendBindings';
import { METHOD } from './boundMethods.generated';
import { answeredId, endCanvasVisit, resetCallGate } from './callGate';

describe('callGate', () => {
  const bridge = vi.fn((_index: number, _args: unknown[]): Promise<unknown> => Promise.resolve(null));

  beforeEach(() => {
    vi.stubGlobal('window', { ObfuscatedCall: bridge });
    bridge.mockClear();
  });
  afterEach(() => vi.unstubAllGlobals());

  it('sends no call naming an element of an ended visit, also one whose id arrives after the end', async () => {
    resetCallGate();
    let nextId = 100;
    let answerLate: (() => void) | undefined;
    bridge.mockImplementation((index: number) => {
      if (index === METHOD.CreateNode && nextId === 101) return new Promise((resolve) => (answerLate = () => resolve(nextId++)));
      return Promise.resolve(index === METHOD.CreateNode ? nextId++ : null);
    });
    const early = await bindings.CreateNode();
    const late = bindings.CreateNode();
    endCanvasVisit();
    answerLate?.();
    const lateId = await late;
    bridge.mockClear();

    let settled = false;
    void bindings.ReadNodeState(early).then(() => (settled = true));
    void bindings.LinkNodes(200, lateId).then(() => (settled = true));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(bridge).not.toHaveBeenCalled();
    expect(settled).toBe(false);

    // A later visit's elements are reached as usual.
    const fresh = await bindings.CreateNode();
    await bindings.ReadNodeState(fresh);
    expect(bridge.mock.calls.map(([index, args]) => [index, args])).toEqual([
      [METHOD.CreateNode, []],
      [METHOD.ReadNodeState, [fresh]],
    ]);
    resetCallGate();
  });

  it("knows a create call's id once it has answered, so that a poll can ask at once", async () => {
    let answer: ((id: number) => void) | undefined;
    bridge.mockImplementation((index: number, args: unknown[]) =>
      index === METHOD.CreateNode ? new Promise((resolve) => (answer = resolve)) : Promise.resolve(args),
    );
    const created = bindings.CreateNode();
    expect(answeredId(created)).toBeUndefined();
    answer?.(7);
    expect(await created).toBe(7);
    expect(answeredId(created)).toBe(7);
    expect(answeredId(Promise.resolve(7))).toBeUndefined();
  });
});
