// Behaviour that several element kinds have in common, as plain functions over the fields each kind keeps
// itself: the kinds share no base class, so each one calls these from its own operations.
import type { Container, Text } from 'pixi.js';
import type { LevelWord } from '../backend/backendBindings';
import { answeredId } from '../backend/callGate';
import { invalidate } from '../canvas/invalidate';
import { modalStore, type ModalCallback, type ModalResult, type ModalType } from '../stores/modalStore.svelte';
import { makeCaption, readDecimal } from './componentPictures';
import { Terminal } from './Terminal';
import type { TerminalOwner } from './terminalTypes';

/** Shows an element as selected (half transparent) or not. */
export function showSelected(element: Container, flag: boolean): void {
  element.alpha = flag ? 0.5 : 1;
  invalidate();
}

/** What a poll needs of an element that shows its last level word. */
export interface LevelShowing extends TerminalOwner {
  state: LevelWord;
}

/**
 * Reads the element's level word from the back end once its id has come (at once when it has); only a changed
 * word is kept and redrawn.
 */
export function pollLevel(element: LevelShowing, read: (id: number) => Promise<LevelWord>, redraw: () => void): Promise<void> {
  const show = (state: LevelWord): void => {
    if (state === element.state) return;
    element.state = state;
    redraw();
  };
  const id = answeredId(element.id);
  if (id === undefined) return element.id.then(read).then(show);
  return read(id).then(show);
}

/** Once the element's create call has answered, releases the attachments of its one terminal. */
export async function clearTerminal(id: Promise<number>, terminal: Terminal): Promise<void> {
  await id;
  await terminal.disconnect();
}

/** A source's output terminal, at the end of the source box's lead. */
export function sourceOutput(owner: TerminalOwner): Terminal {
  const terminal = new Terminal('OUTPUT', owner, 0);
  terminal.setPosition(100, 40);
  return terminal;
}

/** A lamp's input terminal, at the start of the lamp's lead. */
export function lampInput(owner: TerminalOwner): Terminal {
  const terminal = new Terminal('INPUT', owner, 0);
  terminal.setPosition(0, 40);
  return terminal;
}

/** What opening a dialog on a click needs of an element. */
export interface Selectable {
  readonly element: Container;
  readonly selected: boolean;
}

/** A click on the element opens this dialog when the element is selected at that moment. */
export function openDialogWhenSelected(owner: Selectable, type: ModalType, onResult: ModalCallback): void {
  owner.element.eventMode = 'static';
  owner.element.on('click', () => {
    if (owner.selected) modalStore.open(type, onResult);
  });
}

/** What binding to a board pin needs of an element: its id and the caption that shows the pin. */
export interface PinBound extends TerminalOwner {
  readonly text: Text;
}

/** The caption of an element bound to a board pin, until the board-pin dialog has chosen one. */
export function boardPinCaption(): Text {
  return makeCaption(['Selecione', 'um', 'dispositivo']);
}

/**
 * Shows the board-pin dialog's choice as "board:pin" and then hands it to `associate`, both numbers read as
 * decimals; a closed dialog or another result does nothing.
 */
export async function associateBoardPin(
  owner: PinBound,
  result: ModalResult | undefined,
  associate: (id: number, connectionId: number, pin: number) => Promise<void>,
): Promise<void> {
  if (!result || !('device' in result) || !('gpio' in result)) return;
  const id = await owner.id;
  owner.text.text = `${result.device}:${result.gpio}`;
  invalidate();
  await associate(id, readDecimal(result.device), readDecimal(result.gpio));
}
