import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { METHOD } from '../backend/boundMethods.generated';
import { installFakeBackend, settle, type FakeBackend } from '../testing/fakeBackend';
import { CircuitFile } from '../files/CircuitFile';
import { circuitStore } from '../stores/circuitStore.svelte';
import CircuitPage from './CircuitPage.svelte';
import { fakeCanvas } from '../testing/fakeCanvas';
import HomePage from './HomePage.svelte';

vi.mock('../canvas/CircuitCanvas.svelte', async () => await import('../testing/FakeCircuitCanvas.svelte'));

const circuit = () => CircuitFile.createFrom({ circuit_name: 'Somador', nodes: [], components: [], connections: [], node_links: [] });

describe('pages', () => {
  let backend: FakeBackend;
  let page: ReturnType<typeof mount> | undefined;
  const setPage = vi.fn();

  beforeEach(() => {
    backend = installFakeBackend();
    circuitStore.clear();
    setPage.mockClear();
    document.body.innerHTML = '';
  });
  afterEach(() => {
    if (page) unmount(page);
    page = undefined;
    vi.restoreAllMocks();
  });

  function show(component: typeof HomePage | typeof CircuitPage) {
    page = mount(component, { target: document.body, props: { setPage } });
    flushSync();
  }
  const button = (text: string) => [...document.querySelectorAll('button')].find((candidate) => candidate.textContent?.includes(text))!;
  const titleInput = () => document.querySelector<HTMLInputElement>('.title-input')!;
  const mark = () => document.querySelector('.title-box')!.textContent!.trim();
  function typeTitle(text: string) {
    titleInput().value = text;
    titleInput().dispatchEvent(new Event('input'));
    flushSync();
  }

  describe('HomePage', () => {
    it('shows the logo and the two buttons; "Novo Circuito" leaves the store alone', () => {
      circuitStore.setCircuitLoaded('a.ztl', circuit());
      show(HomePage);
      expect(document.querySelector('img')!.alt).toBe('Zintorel');
      expect([...document.querySelectorAll('.btn-file')].map((b) => b.textContent!.trim())).toEqual(['Novo Circuito', 'Abrir Circuito']);
      button('Novo Circuito').click();
      expect(setPage).toHaveBeenCalledWith('circuit');
      expect(circuitStore.filename).toBe('a.ztl');
    });

    it('opens the editor with an opened file', async () => {
      const opened = { Filename: 'somador.ztl', Circuit: circuit() };
      window.ObfuscatedCall = vi.fn(() => Promise.resolve(opened));
      show(HomePage);
      button('Abrir Circuito').click();
      await settle();
      expect(circuitStore.filename).toBe('somador.ztl');
      expect(circuitStore.circuitLoaded).toBe(opened.Circuit);
      expect(setPage).toHaveBeenCalledWith('circuit');
    });

    it.each([
      ['a cancelled dialog', () => Promise.reject(new Error('cancelled'))],
      ['an answer without a file name', () => Promise.resolve({ Filename: '', Circuit: {} })],
      ['an answer without a circuit', () => Promise.resolve({ Filename: 'a.ztl', Circuit: null })],
    ])('stays on the start page, silently, after %s', async (_name, answer) => {
      window.ObfuscatedCall = vi.fn(answer);
      const error = vi.spyOn(console, 'error');
      show(HomePage);
      button('Abrir Circuito').click();
      await settle();
      expect(setPage).not.toHaveBeenCalled();
      expect(circuitStore.circuitLoaded).toBeUndefined();
      expect(error).not.toHaveBeenCalled();
    });
  });

  describe('CircuitPage', () => {
    it('starts as "Meu circuito" without "*"; a changed title marks it, typing it back keeps the mark', () => {
      show(CircuitPage);
      expect(titleInput().value).toBe('Meu circuito');
      expect(mark()).toBe('');
      typeTitle('Meu circuito 2');
      expect(mark()).toBe('*');
      typeTitle('Meu circuito');
      expect(mark()).toBe('*');
    });

    it('takes the title and the circuit to rebuild from the store', () => {
      const loaded = circuit();
      circuitStore.setCircuitLoaded('somador.ztl', loaded);
      show(CircuitPage);
      expect(titleInput().value).toBe('Somador');
      expect(mark()).toBe('');
      expect(fakeCanvas.givenCircuit).toBe(loaded);
    });

    it('asks before going home, every time, and goes only on confirmation', () => {
      const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
      show(CircuitPage);
      const home = document.querySelector<HTMLButtonElement>('.btn-logo')!;
      expect(home.querySelector('img')!.alt).toBe('Home');
      home.click();
      expect(confirm).toHaveBeenCalledWith('As alterações não foram salvas. Descartar?');
      expect(setPage).not.toHaveBeenCalled();
      home.click();
      expect(setPage).toHaveBeenCalledWith('home');
    });

    it('saves under the title first, then under the returned path, and clears the mark', async () => {
      show(CircuitPage);
      typeTitle('Contador');
      window.ObfuscatedCall = vi.fn(() => Promise.resolve('/home/u/Contador.ztl'));
      button('Salvar').click();
      await settle();
      expect(window.ObfuscatedCall).toHaveBeenCalledWith(METHOD.SaveFileDialog, ['Contador', expect.objectContaining({ circuit_name: 'Contador' })]);
      expect(circuitStore.filename).toBe('/home/u/Contador.ztl');
      expect(circuitStore.circuitLoaded!.circuit_name).toBe('Contador');
      flushSync();
      expect(mark()).toBe('');
      button('Salvar').click();
      await settle();
      expect(vi.mocked(window.ObfuscatedCall!).mock.calls[1][1][0]).toBe('/home/u/Contador.ztl');
    });

    it('keeps the mark and writes the error to the console when the save fails', async () => {
      const error = vi.spyOn(console, 'error').mockImplementation(() => {});
      show(CircuitPage);
      typeTitle('Contador');
      backend.fail('SaveFileDialog', 'cancelled');
      button('Salvar').click();
      await settle();
      expect(error).toHaveBeenCalled();
      expect(mark()).toBe('*');
      expect(circuitStore.circuitLoaded).toBeUndefined();
    });

    it('returns to the start page with the store cleared when the opened circuit cannot be rebuilt', () => {
      const error = vi.spyOn(console, 'error').mockImplementation(() => {});
      circuitStore.setCircuitLoaded('broken.ztl', circuit());
      fakeCanvas.rebuildFailure = new Error('invalid type "LATCH"');
      try {
        show(CircuitPage);
      } finally {
        fakeCanvas.rebuildFailure = undefined;
      }
      expect(setPage).toHaveBeenCalledWith('home');
      expect(circuitStore.circuitLoaded).toBeUndefined();
      expect(circuitStore.filename).toBe('');
      expect(error).toHaveBeenCalledWith(new Error('invalid type "LATCH"'));
    });

    it('saves nothing while the canvas has no description', async () => {
      vi.spyOn(fakeCanvas, 'description').mockReturnValue(undefined);
      show(CircuitPage);
      button('Salvar').click();
      await settle();
      expect(backend.argsOf('SaveFileDialog')).toEqual([]);
    });
  });
});
