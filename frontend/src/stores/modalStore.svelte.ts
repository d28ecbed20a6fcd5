// Which of the editor's two dialogs is open, and who receives its result.

/** "clock": the pulse-period dialog; "device": the board-pin dialog. */
export type ModalType = 'clock' | 'device';

/** What the board-pin dialog hands over: the board's connection id and the pin's label, both as text. */
export interface DeviceChoice {
  device: string;
  gpio: string;
}

/** What the pulse-period dialog hands over: the period typed, at least 200, fractions included. */
export interface ClockChoice {
  periodMs: number;
}

export type ModalResult = DeviceChoice | ClockChoice;

/** Receives the open dialog's result, or nothing when the dialog was closed without a choice. */
export type ModalCallback = (result?: ModalResult) => unknown;

class ModalStore {
  #current = $state<ModalType | ''>('');
  #isOpen = $state(false);
  // Not reactive: nothing on the page shows it.
  #pending: ModalCallback | undefined;

  /** The type of the dialog opened last; "" before the first opening. */
  get current(): ModalType | '' {
    return this.#current;
  }

  get isOpen(): boolean {
    return this.#isOpen;
  }

  /** Opens the dialog of this type; a given callback replaces the pending one, none keeps it. */
  open(type: ModalType, callback?: ModalCallback): void {
    this.#current = type;
    if (callback) this.#pending = callback;
    this.#isOpen = true;
  }

  /** Hands the result (or nothing) to the pending callback, once, and closes the dialog. */
  close(result?: ModalResult): void {
    const callback = this.#pending;
    this.#pending = undefined;
    // The callback may go on asynchronously; the store does not wait for it.
    if (callback) void callback(result);
    this.#isOpen = false;
  }
}

export const modalStore = new ModalStore();
