// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { Container, type Application, type FederatedPointerEvent } from 'pixi.js';
import { backend } from '../testing/recordingBackend';
import { GateElement } from '../elements/GateElement';
import { ComponentPalette, type PaletteManager } from './ComponentPalette';

vi.mock('../backend/backendBindings', async () => (await import('../testing/recordingBackend')).bindings);

// Text needs a 2D canvas to measure itself, which the test environment lacks: a box of fixed size stands in.
vi.mock('pixi.js', async (importOriginal) => {
  const pixi = await importOriginal<typeof import('pixi.js')>();
  class Text extends pixi.Container {
    text: string;
    anchor = new pixi.Point();
    constructor(options: { text: string }) {
      super();
      this.text = options.text;
    }
    override get height(): number {
      return 21;
    }
  }
  return { ...pixi, Text };
});

function fakeManager(scale: number, offset: { x: number; y: number }) {
  const stage = new Container();
  const manager = {
    app: { stage } as unknown as Application,
    scale: () => scale,
    offset: () => ({ ...offset }),
    addToCanvas: vi.fn(),
  } satisfies PaletteManager;
  return manager;
}

const pointer = (x: number, y: number) => ({ global: { x, y } }) as FederatedPointerEvent;

describe('ComponentPalette', () => {
  beforeEach(() => backend.reset());

  it('lays its cards out in groups on a drawer at (20, 100) that makes no back-end call', () => {
    const manager = fakeManager(1, { x: 0, y: 0 });
    const palette = new ComponentPalette(manager);
    expect(palette.drawer.position).toMatchObject({ x: 20, y: 100 });
    expect(manager.app.stage.children).toEqual([palette.drawer]);
    expect(palette.templates.map((g) => [g.title, g.items.map((i) => i.label)])).toEqual([
      ['Portas Lógicas', ['Not', 'And', 'Or', 'Nand', 'Nor', 'Xor']],
      ['Entradas', ['Fonte', 'Fonte\nexterna', 'Fonte\nde pulsos']],
      ['Saídas', ['Saída', 'Saída\nexterna']],
    ]);
    const saida = palette.templates[2].items[1].sprite!;
    expect([saida.x, saida.y, saida.scale.x]).toEqual([90, 340 + 3 * 21, 0.5]);
    expect(saida.eventMode).toBe('static');
    expect(saida.cursor).toBe('grab');
    expect(backend.calls).toEqual([]);
  });

  it('drops the part at the world point under the ghost top-left corner', () => {
    const manager = fakeManager(2, { x: -100, y: -50 });
    const palette = new ComponentPalette(manager);
    const not = palette.templates[0].items[0];
    palette.handleStartDragComponent(not, pointer(0, 0));
    const ghost = palette.selectedSprite!;
    expect(ghost.alpha).toBe(0.2);
    expect(ghost.scale.x).toBe(2);
    expect(manager.app.stage.children.at(-1)).toBe(ghost);
    manager.app.stage.emit('pointermove', pointer(400 + ghost.width / 2, 300 + ghost.height / 2));
    expect([ghost.x, ghost.y]).toEqual([400, 300]);
    manager.app.stage.emit('pointerupoutside', pointer(0, 0));
    expect(manager.addToCanvas).toHaveBeenCalledOnce();
    const [component, position, selectable] = manager.addToCanvas.mock.calls[0];
    expect(component).toBeInstanceOf(GateElement);
    expect(position).toEqual({ x: 300, y: 200 });
    expect(selectable).toBe(true);
    expect(backend.calls).toEqual([{ name: 'CreateGate', args: ['NOT'] }]);
    expect(manager.app.stage.children).not.toContain(ghost);
    expect(palette.selectedSprite).toBeUndefined();
  });

  it('shows the ghost at half size at scale 0.5, centred on the pointer', () => {
    const manager = fakeManager(0.5, { x: 0, y: 0 });
    const palette = new ComponentPalette(manager);
    palette.handleStartDragComponent(palette.templates[1].items[0], pointer(300, 200));
    const ghost = palette.selectedSprite!;
    expect(ghost.scale.x).toBe(0.5);
    const [x, y] = [ghost.x, ghost.y];
    expect([x + ghost.width / 2, y + ghost.height / 2]).toEqual([300, 200]);
    manager.app.stage.emit('pointerup', pointer(300, 200));
    expect(manager.addToCanvas.mock.calls[0][1]).toEqual({ x: x / 0.5, y: y / 0.5 });
  });

  it('places nothing on a release when no card was pressed, and stops following moves after a drop', () => {
    const manager = fakeManager(1, { x: 0, y: 0 });
    const palette = new ComponentPalette(manager);
    manager.app.stage.emit('pointerup', pointer(10, 10));
    expect(manager.addToCanvas).not.toHaveBeenCalled();
    palette.handleStartDragComponent(palette.templates[0].items[1], pointer(10, 10));
    manager.app.stage.emit('pointerup', pointer(10, 10));
    manager.app.stage.emit('pointerup', pointer(10, 10));
    expect(manager.addToCanvas).toHaveBeenCalledOnce();
    expect(manager.app.stage.listenerCount('pointermove')).toBe(0);
  });
});
