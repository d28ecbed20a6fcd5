import { beforeEach, describe, expect, it, vi } from 'vitest';
import { modalStore } from './modalStore.svelte';

describe('modalStore', () => {
  beforeEach(() => modalStore.close());

  it('opens one type at a time and keeps the last type after closing', () => {
    modalStore.open('clock');
    expect([modalStore.isOpen, modalStore.current]).toEqual([true, 'clock']);
    modalStore.open('device');
    expect(modalStore.current).toBe('device');
    modalStore.close();
    expect([modalStore.isOpen, modalStore.current]).toEqual([false, 'device']);
  });

  it('calls the pending callback once, with the result of the first close', () => {
    const callback = vi.fn();
    modalStore.open('clock', callback);
    modalStore.close({ periodMs: 300 });
    modalStore.close({ periodMs: 400 });
    expect(callback).toHaveBeenCalledExactlyOnceWith({ periodMs: 300 });
  });

  it('hands nothing to the callback when closed without a result, as Escape and "X" do', () => {
    const callback = vi.fn();
    modalStore.open('device', callback);
    modalStore.close();
    expect(callback).toHaveBeenCalledExactlyOnceWith(undefined);
  });

  it('keeps the pending callback when opened again without one, and replaces it when given one', () => {
    const first = vi.fn();
    const second = vi.fn();
    modalStore.open('clock', first);
    modalStore.open('clock');
    modalStore.close({ periodMs: 250 });
    expect(first).toHaveBeenCalledOnce();
    modalStore.open('clock', first);
    modalStore.open('clock', second);
    modalStore.close({ periodMs: 500 });
    expect(first).toHaveBeenCalledOnce();
    expect(second).toHaveBeenCalledExactlyOnceWith({ periodMs: 500 });
  });

  it('is closed by the time the callback runs on', async () => {
    let openWhenCalled: boolean | undefined;
    modalStore.open('device', async () => {
      await Promise.resolve();
      openWhenCalled = modalStore.isOpen;
    });
    modalStore.close({ device: '0', gpio: '4' });
    await Promise.resolve();
    await Promise.resolve();
    expect(openWhenCalled).toBe(false);
  });
});
