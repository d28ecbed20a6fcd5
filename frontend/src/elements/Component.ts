// Every kind of component that can be placed on the canvas (wires are not components).
import type { ClockSourceElement } from './ClockSourceElement';
import type { ExternalOutputElement } from './ExternalOutputElement';
import type { ExternalSourceElement } from './ExternalSourceElement';
import type { GateElement } from './GateElement';
import type { OutputElement } from './OutputElement';
import type { SourceElement } from './SourceElement';

export type Component = SourceElement | ClockSourceElement | ExternalSourceElement | OutputElement | ExternalOutputElement | GateElement;
