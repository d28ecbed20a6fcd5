// A recording stand-in for the back end's call wrappers, for the unit tests of the editor's parts:
//   vi.mock('../backend/backendBindings', async () => (await import('../testing/recordingBackend')).bindings);
// Every call is recorded in order; create calls answer fresh ids, reads answer "UNKNOWN", the rest nothing.
// A test can replace the answer of one method (`answerWith`) or hold its answers until it releases them (`hold`).

export interface RecordedCall {
  name: string;
  args: unknown[];
}

type Answer = (...args: unknown[]) => Promise<unknown>;

interface Held {
  name: string;
  args: unknown[];
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

class RecordingBackend {
  calls: RecordedCall[] = [];
  held: Held[] = [];
  private answers = new Map<string, Answer>();
  private holding = new Set<string>();
  private nextId = 0;

  reset(): void {
    this.calls = [];
    this.held = [];
    this.answers.clear();
    this.holding.clear();
    this.nextId = 0;
  }

  /** The arguments of every recorded call of one method, in call order. */
  named(name: string): unknown[][] {
    return this.calls.filter((call) => call.name === name).map((call) => call.args);
  }

  names(): string[] {
    return this.calls.map((call) => call.name);
  }

  answerWith(name: string, answer: Answer): void {
    this.answers.set(name, answer);
  }

  /** Keeps the answers of this method pending until `release` or `releaseAll`. */
  hold(name: string): void {
    this.holding.add(name);
  }

  /** Answers the oldest held call (of this method, when one is named). */
  release(name?: string, value?: unknown): void {
    const index = this.held.findIndex((entry) => name === undefined || entry.name === name);
    if (index < 0) throw new Error(`no held call of ${name ?? 'any method'}`);
    const [entry] = this.held.splice(index, 1);
    entry.resolve(value);
  }

  releaseAll(name: string): void {
    for (const entry of this.held.filter((held) => held.name === name)) this.release(entry.name);
  }

  call(name: string, args: unknown[], fallback: () => unknown): Promise<unknown> {
    this.calls.push({ name, args });
    if (this.holding.has(name)) {
      return new Promise((resolve, reject) => this.held.push({ name, args, resolve, reject }));
    }
    const answer = this.answers.get(name);
    return answer ? answer(...args) : Promise.resolve(fallback());
  }

  freshId(): number {
    return this.nextId++;
  }
}

export const backend = new RecordingBackend();

const none = () => undefined;
const unknownLevel = () => 'UNKNOWN';
const freshId = () => backend.freshId();

function wrapper(name: string, fallback: () => unknown) {
  return (...args: unknown[]) => backend.call(name, args, fallback);
}

export const bindings = {
  AssociateClockSource: wrapper('AssociateClockSource', none),
  AssociateExternalOutput: wrapper('AssociateExternalOutput', none),
  AssociateExternalSource: wrapper('AssociateExternalSource', none),
  AttachNodeToInput: wrapper('AttachNodeToInput', none),
  AttachNodeToOutput: wrapper('AttachNodeToOutput', none),
  CreateGate: wrapper('CreateGate', freshId),
  CreateNode: wrapper('CreateNode', freshId),
  CreateOutput: wrapper('CreateOutput', freshId),
  CreateSource: wrapper('CreateSource', freshId),
  LinkNodes: wrapper('LinkNodes', none),
  ListConnectedDevices: wrapper('ListConnectedDevices', () => ({})),
  OpenFileDialog: wrapper('OpenFileDialog', none),
  ReadNodeState: wrapper('ReadNodeState', unknownLevel),
  ReadOutputState: wrapper('ReadOutputState', unknownLevel),
  ReadSourceState: wrapper('ReadSourceState', unknownLevel),
  SaveFileDialog: wrapper('SaveFileDialog', none),
  SetSourceState: wrapper('SetSourceState', none),
  UnattachInputFromNode: wrapper('UnattachInputFromNode', none),
  UnattachOutputFromNode: wrapper('UnattachOutputFromNode', none),
};

/** Lets every answer that is already due arrive (and what awaits it run on). */
export async function settle(): Promise<void> {
  for (let i = 0; i < 20; i++) await Promise.resolve();
}
