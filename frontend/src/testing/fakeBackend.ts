// A recording stand-in for the shell's call bridge, for unit tests: every call is kept under its method's
// name, create calls answer fresh ids, reads answer the level held for the id (LOW unless set), and a test
// can hold answers back to see what happens when they come late.
import { vi } from 'vitest';
import { METHOD, type BoundMethodName } from '../backend/boundMethods.generated';
import { resetCallGate } from '../backend/callGate';

/** The bound methods' names by call index. */
const METHOD_NAMES = Object.keys(METHOD).sort((a, b) => METHOD[a as MethodName] - METHOD[b as MethodName]) as MethodName[];

export type MethodName = BoundMethodName;

export interface RecordedCall {
  method: MethodName;
  args: unknown[];
}

export interface FakeBackend {
  calls: RecordedCall[];
  /** The calls of one method, as argument lists. */
  argsOf(method: MethodName): unknown[][];
  /** Answers of these methods wait until `release` is called. */
  hold(method: MethodName): void;
  release(): void;
  /** Makes one method's calls fail with the given text. */
  fail(method: MethodName, message: string): void;
  levels: Map<number, string>;
}

export function installFakeBackend(): FakeBackend {
  resetCallGate();
  let nextId = 0;
  const held = new Set<MethodName>();
  const failing = new Map<MethodName, string>();
  let waiting: (() => void)[] = [];
  const backend: FakeBackend = {
    calls: [],
    argsOf: (method) => backend.calls.filter((call) => call.method === method).map((call) => call.args),
    hold: (method) => held.add(method),
    release: () => {
      held.clear();
      const pending = waiting;
      waiting = [];
      for (const resume of pending) resume();
    },
    fail: (method, message) => failing.set(method, message),
    levels: new Map(),
  };

  function answer(method: MethodName, args: unknown[]): unknown {
    const failure = failing.get(method);
    if (failure !== undefined) throw new Error(failure);
    switch (method) {
      case 'CreateGate':
      case 'CreateOutput':
      case 'CreateSource':
        return nextId++;
      case 'CreateNode':
        nextId += 2;
        return nextId - 2;
      case 'ReadNodeState':
      case 'ReadOutputState':
      case 'ReadSourceState':
        return backend.levels.get(args[0] as number) ?? 'LOW';
      default:
        return null;
    }
  }

  const bridge = (index: number, args: unknown[]): Promise<unknown> => {
    const method = METHOD_NAMES[index];
    backend.calls.push({ method, args });
    const settle = () => answer(method, args);
    if (!held.has(method)) return Promise.resolve().then(settle);
    return new Promise<void>((resolve) => waiting.push(resolve)).then(settle);
  };
  vi.stubGlobal('ObfuscatedCall', bridge);
  window.ObfuscatedCall = bridge;
  return backend;
}

/** Lets every answer that is due arrive (a few rounds of the microtask queue). */
export async function settle(): Promise<void> {
  for (let round = 0; round < 20; round++) await Promise.resolve();
}
