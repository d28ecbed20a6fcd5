// The bound methods' call indices: their positions among the names in byte-wise order.

const NAMES = [
  'AssociateClockSource', 'AssociateExternalOutput', 'AssociateExternalSource', 'AttachNodeToInput', 'AttachNodeToOutput',
  'CreateGate', 'CreateNode', 'CreateOutput', 'CreateSource', 'LinkNodes', 'ListConnectedDevices', 'OpenFileDialog',
  'ReadNodeState', 'ReadOutputState', 'ReadSourceState', 'RequestDevicePinReading', 'SaveFileDialog', 'SetSourceState',
  'UnattachInputFromNode', 'UnattachOutputFromNode',
];

export const METHOD = Object.fromEntries([...NAMES].sort().map((name, index) => [name, index]));
