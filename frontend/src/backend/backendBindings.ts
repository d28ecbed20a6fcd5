// The page's only way to the back end: one wrapper per bound method, each passing its arguments in order as
// one list to the shell's call bridge under the method's index. Index 15 (RequestDevicePinReading) serves the
// back end's own polling thread and has no wrapper.

import { call, create } from './callGate';

declare global {
  interface Window {
    ObfuscatedCall?: (index: number, args: unknown[], timeoutMs?: number) => Promise<unknown>;
  }
}

/** A board's metadata as it announced it (keys are the board's own; the page reads `Name` and `GPIO`). */
export type DeviceMetadata = Record<string, string>;
/** Connected boards by connection id in decimal. */
export type ConnectedDevices = Record<string, DeviceMetadata>;
/** A level word as the back end reads and sets it. */
export type LevelWord = 'LOW' | 'HIGH' | 'UNKNOWN';

export function AssociateClockSource(sourceId: number, periodMs: number): Promise<void> {
  return call(0, [sourceId, periodMs], 1);
}

export function AssociateExternalOutput(outputId: number, connectionId: number, pin: number): Promise<void> {
  return call(1, [outputId, connectionId, pin], 1);
}

export function AssociateExternalSource(sourceId: number, connectionId: number, pin: number): Promise<void> {
  return call(2, [sourceId, connectionId, pin], 1);
}

export function AttachNodeToInput(nodeId: number, componentId: number, inputIndex: number): Promise<void> {
  return call(3, [nodeId, componentId, inputIndex], 2);
}

export function AttachNodeToOutput(nodeId: number, componentId: number): Promise<void> {
  return call(4, [nodeId, componentId], 2);
}

export function CreateGate(kind: string): Promise<number> {
  return create(5, [kind]);
}

export function CreateNode(): Promise<number> {
  return create(6, []);
}

export function CreateOutput(): Promise<number> {
  return create(7, []);
}

export function CreateSource(): Promise<number> {
  return create(8, []);
}

export function LinkNodes(nodeA: number, nodeB: number): Promise<void> {
  return call(9, [nodeA, nodeB], 2);
}

export function ListConnectedDevices(): Promise<ConnectedDevices> {
  return call(10, []);
}

/** Answers a plain decoded `LoadedCircuit` object (`Filename`, `Circuit`). */
export function OpenFileDialog(): Promise<unknown> {
  return call(11, []);
}

export function ReadNodeState(nodeId: number): Promise<LevelWord> {
  return call(12, [nodeId], 1);
}

export function ReadOutputState(outputId: number): Promise<LevelWord> {
  return call(13, [outputId], 1);
}

export function ReadSourceState(sourceId: number): Promise<LevelWord> {
  return call(14, [sourceId], 1);
}

/** Answers the full path of the written file. */
export function SaveFileDialog(defaultFilename: string, circuit: unknown): Promise<string> {
  return call(16, [defaultFilename, circuit]);
}

export function SetSourceState(sourceId: number, level: LevelWord): Promise<void> {
  return call(17, [sourceId, level], 1);
}

export function UnattachInputFromNode(componentId: number, inputIndex: number): Promise<void> {
  return call(18, [componentId, inputIndex], 1);
}

/** Detaches the component's output from the one wire named. */
export function UnattachOutputFromNode(componentId: number, nodeId: number): Promise<void> {
  return call(19, [componentId, nodeId], 1);
}
