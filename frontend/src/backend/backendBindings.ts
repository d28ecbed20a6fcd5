// The page's only way to the back end: one wrapper per bound method, each passing its arguments in order as
// one list to the shell's call bridge under the method's call index. The indices come from the back end's
// own table (the build writes them into boundMethods.generated.ts). RequestDevicePinReading serves the back
// end's own polling thread and has no wrapper.

import { METHOD } from './boundMethods.generated';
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
  return call(METHOD.AssociateClockSource, [sourceId, periodMs], 1);
}

export function AssociateExternalOutput(outputId: number, connectionId: number, pin: number): Promise<void> {
  return call(METHOD.AssociateExternalOutput, [outputId, connectionId, pin], 1);
}

export function AssociateExternalSource(sourceId: number, connectionId: number, pin: number): Promise<void> {
  return call(METHOD.AssociateExternalSource, [sourceId, connectionId, pin], 1);
}

export function AttachNodeToInput(nodeId: number, componentId: number, inputIndex: number): Promise<void> {
  return call(METHOD.AttachNodeToInput, [nodeId, componentId, inputIndex], 2);
}

export function AttachNodeToOutput(nodeId: number, componentId: number): Promise<void> {
  return call(METHOD.AttachNodeToOutput, [nodeId, componentId], 2);
}

export function CreateGate(kind: string): Promise<number> {
  return create(METHOD.CreateGate, [kind]);
}

export function CreateNode(): Promise<number> {
  return create(METHOD.CreateNode, []);
}

export function CreateOutput(): Promise<number> {
  return create(METHOD.CreateOutput, []);
}

export function CreateSource(): Promise<number> {
  return create(METHOD.CreateSource, []);
}

export function LinkNodes(nodeA: number, nodeB: number): Promise<void> {
  return call(METHOD.LinkNodes, [nodeA, nodeB], 2);
}

export function ListConnectedDevices(): Promise<ConnectedDevices> {
  return call(METHOD.ListConnectedDevices, []);
}

/** Answers a plain decoded `LoadedCircuit` object (`Filename`, `Circuit`). */
export function OpenFileDialog(): Promise<unknown> {
  return call(METHOD.OpenFileDialog, []);
}

export function ReadNodeState(nodeId: number): Promise<LevelWord> {
  return call(METHOD.ReadNodeState, [nodeId], 1);
}

export function ReadOutputState(outputId: number): Promise<LevelWord> {
  return call(METHOD.ReadOutputState, [outputId], 1);
}

export function ReadSourceState(sourceId: number): Promise<LevelWord> {
  return call(METHOD.ReadSourceState, [sourceId], 1);
}

/** Answers the full path of the written file. */
export function SaveFileDialog(defaultFilename: string, circuit: unknown): Promise<string> {
  return call(METHOD.SaveFileDialog, [defaultFilename, circuit]);
}

export function SetSourceState(sourceId: number, level: LevelWord): Promise<void> {
  return call(METHOD.SetSourceState, [sourceId, level], 1);
}

export function UnattachInputFromNode(componentId: number, inputIndex: number): Promise<void> {
  return call(METHOD.UnattachInputFromNode, [componentId, inputIndex], 1);
}

/** Detaches the component's output from the one wire named. */
export function UnattachOutputFromNode(componentId: number, nodeId: number): Promise<void> {
  return call(METHOD.UnattachOutputFromNode, [componentId, nodeId], 2);
}
