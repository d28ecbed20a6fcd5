import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as bindings from './backendBindings';

describe('backendBindings', () => {
  const bridge = vi.fn((_index: number, _args: unknown[]) => Promise.resolve('answer'));

  beforeEach(() => {
    vi.stubGlobal('window', { ObfuscatedCall: bridge });
    bridge.mockClear();
  });
  afterEach(() => vi.unstubAllGlobals());

  const table: [keyof typeof bindings, unknown[], number][] = [
    ['AssociateClockSource', [3, 250], 0],
    ['AssociateExternalOutput', [4, 0, 13], 1],
    ['AssociateExternalSource', [5, 1, 2], 2],
    ['AttachNodeToInput', [6, 7, 1], 3],
    ['AttachNodeToOutput', [6, 7], 4],
    ['CreateGate', ['NAND'], 5],
    ['CreateNode', [], 6],
    ['CreateOutput', [], 7],
    ['CreateSource', [], 8],
    ['LinkNodes', [8, 9], 9],
    ['ListConnectedDevices', [], 10],
    ['OpenFileDialog', [], 11],
    ['ReadNodeState', [10], 12],
    ['ReadOutputState', [11], 13],
    ['ReadSourceState', [12], 14],
    ['SaveFileDialog', ['Meu circuito', { circuit_name: 'x' }], 16],
    ['SetSourceState', [13, 'HIGH'], 17],
    ['UnattachInputFromNode', [14, 1], 18],
    ['UnattachOutputFromNode', [15, 16], 19],
  ];

  it.each(table)('%s passes its arguments in order under index %i', async (name, args, index) => {
    const wrapper = bindings[name] as (...a: unknown[]) => Promise<unknown>;
    await expect(wrapper(...args)).resolves.toBe('answer');
    expect(bridge).toHaveBeenCalledExactlyOnceWith(index, args);
  });

  it('has exactly 19 wrappers and none for index 15', () => {
    expect(Object.keys(bindings).sort()).toEqual(table.map(([name]) => name).sort());
    expect(Object.keys(bindings)).not.toContain('RequestDevicePinReading');
  });

  it('hands a rejection through with its text', async () => {
    bridge.mockImplementationOnce(() => Promise.reject(new Error('dialog cancelled')));
    await expect(bindings.OpenFileDialog()).rejects.toThrow('dialog cancelled');
  });

});
