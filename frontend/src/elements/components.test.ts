// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { FederatedPointerEvent, Graphics } from 'pixi.js';
import { backend, settle } from '../testing/recordingBackend';
import { ConnectionManager } from '../connections/ConnectionManager';
import { modalStore } from '../stores/modalStore.svelte';
import { WireNode } from '../wires/WireNode';
import { ClockSourceElement } from './ClockSourceElement';
import { COMPONENT_MAKERS } from './componentMakers';
import { ExternalOutputElement } from './ExternalOutputElement';
import { ExternalSourceElement } from './ExternalSourceElement';
import { OutputElement } from './OutputElement';
import { SourceElement } from './SourceElement';

vi.mock('../backend/backendBindings', async () => (await import('../testing/recordingBackend')).bindings);

const click = {} as FederatedPointerEvent;

beforeEach(() => {
  backend.reset();
  modalStore.close();
});

describe('building a component', () => {
  it.each([
    ['SOURCE', ['CreateSource'], 'LOW'],
    ['CLOCK_SOURCE', ['CreateSource'], 'LOW'],
    ['EXTERNAL_SOURCE', ['CreateSource', 'SetSourceState'], 'UNKNOWN'],
    ['OUTPUT', ['CreateOutput'], 'UNKNOWN'],
    ['EXTERNAL_OUTPUT', ['CreateOutput'], 'UNKNOWN'],
  ] as const)('a %s issues its create call first and starts at its level', async (kind, names, state) => {
    const component = COMPONENT_MAKERS[kind]();
    await settle();
    expect(backend.names()).toEqual(names);
    expect(component.state).toBe(state);
  });

  it.each([
    ['NOT', [[0, 40]], [100, 40]],
    [
      'AND',
      [
        [0, 20],
        [0, 60],
      ],
      [100, 40],
    ],
    [
      'OR',
      [
        [0, 20],
        [0, 60],
      ],
      [100, 40],
    ],
    [
      'NAND',
      [
        [0, 20],
        [0, 60],
      ],
      [120, 40],
    ],
    [
      'NOR',
      [
        [0, 20],
        [0, 60],
      ],
      [120, 40],
    ],
    [
      'XOR',
      [
        [0, 20],
        [0, 60],
      ],
      [100, 40],
    ],
  ] as const)('the %s maker makes its gate with its terminals in place', (kind, inputs, output) => {
    const gate = COMPONENT_MAKERS[kind]();
    expect(backend.calls).toEqual([{ name: 'CreateGate', args: [kind] }]);
    expect(gate.type).toBe(kind);
    const place = (t: { element: { x: number; y: number } }) => [t.element.x, t.element.y];
    expect(gate.inputs.map(place)).toEqual(inputs);
    expect(place(gate.output)).toEqual(output);
    expect(gate.getTerminals()).toEqual([...gate.inputs, gate.output]);
    expect(gate.getTerminals().map((t) => [t.type, t.connectorIndex()])).toEqual([...inputs.map((_p, i) => ['INPUT', i]), ['OUTPUT', 0]]);
  });

  it('puts the terminal dots of sources and outputs where the wires meet them', () => {
    const dot = (t: { element: { x: number; y: number } }) => [t.element.x, t.element.y];
    expect(dot(new SourceElement().output)).toEqual([100, 40]);
    expect(dot(new ClockSourceElement().output)).toEqual([100, 40]);
    expect(dot(new ExternalSourceElement().output)).toEqual([100, 40]);
    expect(dot(new OutputElement().input)).toEqual([0, 40]);
    expect(dot(new ExternalOutputElement().input)).toEqual([0, 40]);
  });
});

// The colour a picture shows: its drawing's fill (white where it is drawn to be tinted) times its tint.
function shownFill(graphics: Graphics): number {
  const fill = graphics.context.instructions.find((instruction) => instruction.action === 'fill');
  const colour = fill ? Number((fill.data as { style: { color: number } }).style.color) : 0xffffff;
  const channel = (shift: number) => Math.round((((colour >> shift) & 255) * ((graphics.tint >> shift) & 255)) / 255) << shift;
  return channel(16) | channel(8) | channel(0);
}

describe('level colours', () => {
  const pictures: [string, (word: string) => Promise<Graphics>][] = [
    ['switch source', (word) => polled(new SourceElement(), 'ReadSourceState', word)],
    ['pulse source', (word) => polled(new ClockSourceElement(), 'ReadSourceState', word)],
    ['external source', (word) => polled(new ExternalSourceElement(), 'ReadSourceState', word)],
    ['lamp', (word) => polled(new OutputElement(), 'ReadOutputState', word)],
    ['external output', (word) => polled(new ExternalOutputElement(), 'ReadOutputState', word)],
  ];
  async function polled(element: { graphics: Graphics; updateSelfState(): Promise<void> }, read: string, word: string) {
    backend.answerWith(read, () => Promise.resolve(word));
    await element.updateSelfState();
    return element.graphics;
  }

  it.each(pictures)('a %s is green for "HIGH", red for "LOW" and light grey otherwise, outlined black', async (_kind, show) => {
    for (const [word, fill] of [
      ['HIGH', 65280],
      ['LOW', 16711680],
      ['UNKNOWN', 14540253],
      ['LOW', 16711680],
    ] as const) {
      const graphics = await show(word);
      expect(shownFill(graphics)).toBe(fill);
      const outline = graphics.context.instructions.find((instruction) => instruction.action === 'stroke');
      expect((outline?.data as { style: { color: number } }).style.color).toBe(0);
    }
  });

  it('a wire is red, green or black by its level and blue as a preview; a terminal dot is green until attached', async () => {
    const wire = new WireNode({ x: 0, y: 0 }, { x: 10, y: 0 });
    const stroke = () => (wire.graphics.context.instructions[0].data as { style: { color: number } }).style.color;
    expect(stroke() & wire.graphics.tint).toBe(0);
    for (const [word, colour] of [
      ['HIGH', 65280],
      ['LOW', 16711680],
      ['UNKNOWN', 0],
    ] as const) {
      backend.answerWith('ReadNodeState', () => Promise.resolve(word));
      await wire.updateSelfState();
      expect(stroke() & wire.graphics.tint).toBe(colour);
    }
    const preview = new WireNode({ x: 0, y: 0 }, { x: 10, y: 0 }, true);
    const previewStroke = (preview.graphics.context.instructions[0].data as { style: { color: number } }).style.color;
    expect(previewStroke & preview.graphics.tint).toBe(255);

    const terminal = new SourceElement().output;
    expect(shownFill(terminal.element)).toBe(30464);
    terminal.setConnected(true);
    expect(shownFill(terminal.element)).toBe(0);
    terminal.setConnected(false);
    expect(shownFill(terminal.element)).toBe(30464);
  });

  it('shows the switch\'s knob on the "0" side only for "LOW"', async () => {
    const source = new SourceElement();
    const knobX = () => {
      const fills = source.toggleGraphics.context.instructions.filter((instruction) => instruction.action === 'fill');
      const shapes = fills.flatMap(
        (instruction) =>
          (instruction.data as { path: { shapePath: { shapePrimitives: { shape: { x: number } }[] } } }).path.shapePath.shapePrimitives,
      );
      return shapes.map((primitive) => primitive.shape.x);
    };
    expect(knobX()).toEqual([16, 16]);
    for (const [word, x] of [
      ['HIGH', 48],
      ['UNKNOWN', 48],
      ['LOW', 16],
    ] as const) {
      backend.answerWith('ReadSourceState', () => Promise.resolve(word));
      await source.updateSelfState();
      expect(knobX()).toEqual([16, x]);
    }
  });
});

describe('the switch source', () => {
  it('sends the flipped word, "HIGH" for anything but "HIGH"', async () => {
    const source = new SourceElement();
    const id = await source.id;
    backend.answerWith('ReadSourceState', () => Promise.resolve('UNKNOWN'));
    await source.updateSelfState();
    expect(source.state).toBe('UNKNOWN');
    source.toggleGraphics.emit('click', click);
    await settle();
    backend.answerWith('ReadSourceState', () => Promise.resolve('HIGH'));
    await source.updateSelfState();
    source.toggleGraphics.emit('click', click);
    await settle();
    expect(backend.named('SetSourceState')).toEqual([
      [id, 'HIGH'],
      [id, 'LOW'],
    ]);
  });

  it('redraws only when its level word changes', async () => {
    const source = new SourceElement();
    const drawSource = vi.spyOn(source, 'drawSource');
    backend.answerWith('ReadSourceState', () => Promise.resolve('LOW'));
    await source.updateSelfState();
    expect(drawSource).not.toHaveBeenCalled();
    backend.answerWith('ReadSourceState', () => Promise.resolve('HIGH'));
    await source.updateSelfState();
    expect(drawSource).toHaveBeenCalledOnce();
  });
});

describe('the pulse source', () => {
  it('opens the pulse dialog only on a click while selected', () => {
    const pulse = new ClockSourceElement();
    pulse.element.emit('click', click);
    expect(modalStore.isOpen).toBe(false);
    pulse.setSelected(true);
    pulse.element.emit('click', click);
    expect(modalStore.isOpen).toBe(true);
    expect(modalStore.current).toBe('clock');
  });

  it('sends the period rounded down and shows it once the back end has answered', async () => {
    const pulse = new ClockSourceElement();
    const id = await pulse.id;
    pulse.setSelected(true);
    pulse.element.emit('click', click);
    backend.hold('AssociateClockSource');
    modalStore.close({ periodMs: 250.9 });
    await settle();
    expect(backend.named('AssociateClockSource')).toEqual([[id, 250]]);
    expect(pulse.text.text).toBe('Defina o\nperíodo de\noscilação');
    backend.release('AssociateClockSource');
    await settle();
    expect(pulse.text.text).toBe('T(ms) =\n250');
  });

  it('changes nothing when the dialog closes without a result', async () => {
    const pulse = new ClockSourceElement();
    pulse.setSelected(true);
    pulse.element.emit('click', click);
    modalStore.close();
    await settle();
    expect(backend.named('AssociateClockSource')).toEqual([]);
  });
});

describe('the external output and source', () => {
  it('shows the board and pin before binding the output to them', async () => {
    const output = new ExternalOutputElement();
    const id = await output.id;
    output.element.emit('click', click);
    expect(modalStore.isOpen).toBe(false);
    output.setSelected(true);
    output.element.emit('click', click);
    expect(modalStore.current).toBe('device');
    backend.hold('AssociateExternalOutput');
    modalStore.close({ device: '0', gpio: '13' });
    await settle();
    expect(output.text.text).toBe('0:13');
    expect(backend.named('AssociateExternalOutput')).toEqual([[id, 0, 13]]);
  });

  it.each([
    [' 2', 2],
    ['13 ', 13],
    ['', Number.NaN],
    ['A0', Number.NaN],
    ['0x10', Number.NaN],
  ])('reads the pin %o as %d', async (gpio, pin) => {
    const output = new ExternalOutputElement();
    await output.associateDeviceGPIO({ device: '1', gpio });
    expect(output.text.text).toBe(`1:${gpio}`);
    expect(backend.named('AssociateExternalOutput')).toEqual([[await output.id, 1, pin]]);
  });

  it('answers clicks on an external source only once it has been set to "UNKNOWN"', async () => {
    backend.hold('SetSourceState');
    const source = new ExternalSourceElement();
    const id = await source.id;
    await settle();
    expect(backend.named('SetSourceState')).toEqual([[id, 'UNKNOWN']]);
    source.setSelected(true);
    source.element.emit('click', click);
    expect(modalStore.isOpen).toBe(false);
    backend.release('SetSourceState');
    await settle();
    source.element.emit('click', click);
    expect(modalStore.current).toBe('device');
    modalStore.close({ device: '2', gpio: '5' });
    await settle();
    expect(backend.named('AssociateExternalSource')).toEqual([[id, 2, 5]]);
    expect(source.text.text).toBe('2:5');
  });
});

describe('deleting a gate', () => {
  it('detaches its inputs together and its output only after both answered', async () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const manager = new ConnectionManager();
    const gate = COMPONENT_MAKERS.AND();
    const wires = [0, 1, 2].map(() => new WireNode({ x: 0, y: 0 }, { x: 1, y: 1 }));
    await manager.addConnection(wires[0], gate.inputs[0]);
    await manager.addConnection(wires[1], gate.inputs[1]);
    await manager.addConnection(wires[2], gate.output);
    backend.hold('UnattachInputFromNode');
    const cleared = gate.clear();
    await settle();
    const id = await gate.id;
    expect(backend.named('UnattachInputFromNode')).toEqual([
      [id, 0],
      [id, 1],
    ]);
    backend.release('UnattachInputFromNode');
    await settle();
    expect(backend.named('UnattachOutputFromNode')).toEqual([]);
    backend.release('UnattachInputFromNode');
    await cleared;
    expect(backend.named('UnattachOutputFromNode')).toEqual([[id, await wires[2].id]]);
  });

  it('sends nothing for terminals that were never attached', async () => {
    const gate = COMPONENT_MAKERS.NOT();
    await gate.clear();
    expect(backend.names()).toEqual(['CreateGate']);
  });
});
