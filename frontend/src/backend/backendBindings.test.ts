import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as bindings from './backendBindings';
import { METHOD } from './boundMethods.generated';

describe('backendBindings', () => {
  const bridge = vi.fn((_index: number, _args: unknown[]) => Promise.resolve('answer'));

  beforeEach(() => {
    vi.stubGlobal('window', { ObfuscatedCall: bridge });
    bridge.mockClear();
  });
  afterEach(() => vi.unstubAllGlobals());

  const table: [keyof typeof bindings, unknown[]][] = [
    ['AssociateClockSource', [3, 250]],
    ['AssociateExternalOutput', [4, 0, 13]],
    ['AssociateExternalSource', [5, 1, 2]],
    ['AttachNodeToInput', [6, 7, 1]],
    ['AttachNodeToOutput', [6, 7]],
    ['CreateGate', ['NAND']],
    ['CreateNode', []],
    ['CreateOutput', []],
    ['CreateSource', []],
    ['LinkNodes', [8, 9]],
    ['ListConnectedDevices', []],
    ['OpenFileDialog', []],
    ['ReadNodeState', [10]],
    ['ReadOutputState', [11]],
    ['ReadSourceState', [12]],
    ['SaveFileDialog', ['Meu circuito', { circuit_name: 'x' }]],
    ['SetSourceState', [13, 'HIGH']],
    ['UnattachInputFromNode', [14, 1]],
    ['UnattachOutputFromNode', [15, 16]],
  ];

  it.each(table)('%s passes its arguments in order under its call index', async (name, args) => {
    const wrapper = bindings[name] as (...a: unknown[]) => Promise<unknown>;
    await expect(wrapper(...args)).resolves.toBe('answer');
    expect(bridge).toHaveBeenCalledExactlyOnceWith(METHOD[name], args);
  });

  it("has a wrapper for every bound method but the polling thread's RequestDevicePinReading", () => {
    const wrapped = Object.keys(METHOD).filter((name) => name !== 'RequestDevicePinReading');
    expect(Object.keys(bindings).sort()).toEqual(wrapped.sort());
    expect(table.map(([name]) => name).sort()).toEqual(wrapped.sort());
  });

  it('hands a rejection through with its text', async () => {
    bridge.mockImplementationOnce(() => Promise.reject(new Error('dialog cancelled')));
    await expect(bindings.OpenFileDialog()).rejects.toThrow('dialog cancelled');
  });
});
