// The types through which a terminal meets its component and the attachment records, kept apart so that no
// module imports in a circle.
import type { Terminal } from './Terminal';

export type TerminalType = 'INPUT' | 'OUTPUT';

/** What a terminal needs of its component: the promise of the component's back-end id. */
export interface TerminalOwner {
  readonly id: Promise<number>;
}

/** What a terminal needs of the attachment records to release its attachments. */
export interface TerminalConnections {
  disconnectTerminal(terminal: Terminal): Promise<void>;
}
