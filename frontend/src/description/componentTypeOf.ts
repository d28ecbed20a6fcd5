import { ClockSourceElement } from '../elements/ClockSourceElement';
import { ExternalOutputElement } from '../elements/ExternalOutputElement';
import { ExternalSourceElement } from '../elements/ExternalSourceElement';
import { GateElement } from '../elements/GateElement';
import { OutputElement } from '../elements/OutputElement';
import { SourceElement } from '../elements/SourceElement';

/** The circuit file's type word of a placed component: a gate's own kind, else the word of its class. */
export function componentTypeOf(element: unknown): string {
  if (element instanceof GateElement) return element.type;
  if (element instanceof SourceElement) return 'SOURCE';
  if (element instanceof ExternalSourceElement) return 'EXTERNAL_SOURCE';
  if (element instanceof OutputElement) return 'OUTPUT';
  if (element instanceof ExternalOutputElement) return 'EXTERNAL_OUTPUT';
  if (element instanceof ClockSourceElement) return 'CLOCK_SOURCE';
  throw new Error(`can't convert component type ${String(element)}`);
}
