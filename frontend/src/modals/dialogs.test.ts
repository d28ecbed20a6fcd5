import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { backend, settle } from '../testing/recordingBackend';
import { deviceStore } from '../stores/deviceStore.svelte';
import { modalStore } from '../stores/modalStore.svelte';
import ClockModal from './ClockModal.svelte';
import DeviceModal from './DeviceModal.svelte';

vi.mock('../backend/backendBindings', async () => (await import('../testing/recordingBackend')).bindings);

let mounted: Record<string, unknown>[] = [];

function show(component: typeof ClockModal | typeof DeviceModal): HTMLDialogElement {
  mounted.push(mount(component, { target: document.body }));
  flushSync();
  return document.body.lastElementChild as HTMLDialogElement;
}

function open(type: 'clock' | 'device'): ReturnType<typeof vi.fn> {
  const callback = vi.fn();
  modalStore.open(type, callback);
  flushSync();
  return callback;
}

const buttons = (dialog: HTMLElement, selector = 'button') => [...dialog.querySelectorAll<HTMLButtonElement>(selector)].map((b) => b.textContent);

async function boards(list: Record<string, Record<string, string>>): Promise<void> {
  backend.answerWith('ListConnectedDevices', () => Promise.resolve(list));
  await deviceStore.refresh();
  flushSync();
}

beforeEach(async () => {
  modalStore.close();
  await boards({});
  backend.reset();
});

afterEach(() => {
  for (const component of mounted) unmount(component);
  mounted = [];
  document.body.innerHTML = '';
});

describe('Modal', () => {
  it('shows only while the store names its type, and Escape closes it without a result', () => {
    const dialog = show(ClockModal);
    expect(dialog.className).toContain('modal');
    expect(dialog.open).toBe(false);
    open('device');
    expect(dialog.open).toBe(false);
    const callback = open('clock');
    expect(dialog.open).toBe(true);
    expect(dialog.querySelector('.modal-top-bar')!.textContent).toContain('Ajustar período da onda');
    const escape = new Event('cancel', { cancelable: true });
    dialog.dispatchEvent(escape);
    flushSync();
    expect(escape.defaultPrevented).toBe(true);
    expect(callback).toHaveBeenCalledExactlyOnceWith(undefined);
    expect(dialog.open).toBe(false);
    open('clock');
    expect(dialog.open).toBe(true);
  });

  it('closes without a result on "X"', () => {
    const dialog = show(ClockModal);
    const callback = open('clock');
    dialog.querySelector<HTMLButtonElement>('.modal-close-btn')!.click();
    flushSync();
    expect(dialog.querySelector('.modal-close-btn')!.textContent).toBe('X');
    expect(callback).toHaveBeenCalledExactlyOnceWith(undefined);
    expect(modalStore.isOpen).toBe(false);
  });
});

describe('ClockModal', () => {
  function type(dialog: HTMLElement, text: string): void {
    const input = dialog.querySelector('input')!;
    input.value = text;
    input.dispatchEvent(new Event('input'));
    flushSync();
  }
  const define = (dialog: HTMLElement) => {
    [...dialog.querySelectorAll('button')].find((b) => b.textContent === 'Definir')!.click();
    flushSync();
  };
  const error = (dialog: HTMLElement) => dialog.querySelector('.error')?.textContent;

  it('starts at 200 with its texts, and 200 is accepted', () => {
    const dialog = show(ClockModal);
    const callback = open('clock');
    expect(dialog.querySelector('input')!.value).toBe('200');
    expect(dialog.querySelector('input')!.min).toBe('200');
    expect(dialog.querySelector('label')!.textContent).toBe('Período (ms): ');
    expect(dialog.querySelector('p')!.textContent!.trim()).toBe(
      'Defina o período do ciclo. Durante metade do período a fonte será colocada em nível ALTO e na outra metade em nível BAIXO.',
    );
    define(dialog);
    expect(callback).toHaveBeenCalledExactlyOnceWith({ periodMs: 200 });
  });

  it.each(['150', '', '199.99'])('shows "Mínimo 200ms" and stays open for %o', (text) => {
    const dialog = show(ClockModal);
    const callback = open('clock');
    expect(error(dialog)).toBeUndefined();
    type(dialog, text);
    define(dialog);
    expect(error(dialog)).toBe('Mínimo 200ms');
    expect(dialog.open).toBe(true);
    expect(callback).not.toHaveBeenCalled();
  });

  it.each([
    ['1e20', 'Máximo 86400000ms'],
    ['86400000.5', 'Máximo 86400000ms'],
  ])('shows the maximum and stays open for %o', (text, shown) => {
    const dialog = show(ClockModal);
    const callback = open('clock');
    expect(dialog.querySelector('input')!.max).toBe('86400000');
    type(dialog, text);
    define(dialog);
    expect(error(dialog)).toBe(shown);
    expect(dialog.open).toBe(true);
    expect(callback).not.toHaveBeenCalled();
    type(dialog, '86400000');
    define(dialog);
    expect(callback).toHaveBeenCalledExactlyOnceWith({ periodMs: 86400000 });
  });

  it('passes a fraction on unchanged', () => {
    const dialog = show(ClockModal);
    const callback = open('clock');
    type(dialog, '250.9');
    define(dialog);
    expect(callback).toHaveBeenCalledExactlyOnceWith({ periodMs: 250.9 });
  });

  it('keeps the typed period for the next opening, without the error text', () => {
    const dialog = show(ClockModal);
    open('clock');
    type(dialog, '150');
    define(dialog);
    type(dialog, '500');
    const callback = vi.fn();
    modalStore.open('clock', callback);
    modalStore.close();
    flushSync();
    expect(callback).toHaveBeenCalledExactlyOnceWith(undefined);
    open('clock');
    expect(dialog.querySelector('input')!.value).toBe('500');
    expect(error(dialog)).toBeUndefined();
  });
});

describe('DeviceModal', () => {
  const options = (dialog: HTMLElement) => [...dialog.querySelectorAll('option')].filter((o) => !o.hidden).map((o) => o.textContent);
  // The picked board's key, or none while only the hidden placeholder stands picked.
  const picked = (dialog: HTMLElement) => select(dialog).value || undefined;
  const select = (dialog: HTMLElement) => dialog.querySelector('select')!;
  function pick(dialog: HTMLElement, key: string): void {
    select(dialog).value = key;
    select(dialog).dispatchEvent(new Event('change', { bubbles: true }));
    flushSync();
  }

  it('asks for the boards on opening, picks none at first, and hands the chosen pin over as text', async () => {
    const dialog = show(DeviceModal);
    backend.answerWith('ListConnectedDevices', () => Promise.resolve({ '2': { Name: 'Bancada' }, '0': { Name: 'Lab', GPIO: '2,4,5' } }));
    const callback = open('device');
    await settle();
    flushSync();
    expect(backend.names()).toEqual(['ListConnectedDevices']);
    expect(dialog.querySelector('.modal-top-bar')!.textContent).toContain('Selecionar dispositivo');
    expect(buttons(dialog)).toEqual(['X', 'Atualizar']);
    expect(dialog.querySelector('.modal-body')!.textContent).toContain(' dispositivo: ');
    expect(options(dialog)).toEqual(['Lab : 0', 'Bancada : 2']);
    expect(picked(dialog)).toBeUndefined();
    expect(dialog.querySelector('.gpio-grid')).toBeNull();
    pick(dialog, '0');
    expect(dialog.querySelector('.modal-body')!.textContent).toContain('GPIO: ');
    expect(buttons(dialog, '.gpio-grid button')).toEqual(['2', '4', '5']);
    dialog.querySelectorAll<HTMLButtonElement>('.gpio-grid button')[1].click();
    expect(callback).toHaveBeenCalledExactlyOnceWith({ device: '0', gpio: '4' });
  });

  it('keeps the pieces of the pin list as they are, and lists a board without a name by its key', async () => {
    await boards({ '7': { GPIO: '1, 2,,4,5,6,7,8,9,10' } });
    const dialog = show(DeviceModal);
    const callback = open('device');
    expect(options(dialog)).toEqual([' : 7']);
    expect(buttons(dialog, '.gpio-grid button')).toEqual(['1', ' 2', '', '4', '5', '6', '7', '8', '9', '10']);
    dialog.querySelectorAll<HTMLButtonElement>('.gpio-grid button')[1].click();
    expect(callback).toHaveBeenCalledExactlyOnceWith({ device: '7', gpio: ' 2' });
  });

  it('starts with the first listed board on a later visit, and keeps the choice over a refresh', async () => {
    await boards({ '3': { Name: 'B', GPIO: '1' }, '1': { Name: 'A', GPIO: '13' } });
    const dialog = show(DeviceModal);
    open('device');
    expect(picked(dialog)).toBe('1');
    expect(buttons(dialog, '.gpio-grid button')).toEqual(['13']);
    pick(dialog, '3');
    await boards({ '1': { Name: 'A' }, '3': { Name: 'B', GPIO: '1,2' } });
    [...dialog.querySelectorAll('button')].find((b) => b.textContent === 'Atualizar')!.click();
    await settle();
    flushSync();
    expect(picked(dialog)).toBe('3');
    expect(buttons(dialog, '.gpio-grid button')).toEqual(['1', '2']);
  });

  it('says so when the chosen board has gone or listed no pins', async () => {
    await boards({ '0': { Name: 'Lab', GPIO: '2' }, '1': { Name: 'Mudo' } });
    const dialog = show(DeviceModal);
    open('device');
    pick(dialog, '1');
    expect(dialog.querySelector('.gpio-grid')).toBeNull();
    expect(dialog.querySelector('.no-pins')!.textContent).toBe('Este dispositivo não informou pinos.');
    await boards({ '0': { Name: 'Lab', GPIO: '2' } });
    expect(picked(dialog)).toBeUndefined();
    expect(dialog.querySelector('.no-pins')).not.toBeNull();
  });
});
