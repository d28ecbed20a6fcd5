import { ClockSourceElement } from '../elements/ClockSourceElement';
import type { Component } from '../elements/Component';
import { ExternalOutputElement } from '../elements/ExternalOutputElement';
import { ExternalSourceElement } from '../elements/ExternalSourceElement';
import {
  createAndGate,
  createNandGate,
  createNorGate,
  createNotGate,
  createOrGate,
  createXorGate,
} from '../elements/GateElement';
import { OutputElement } from '../elements/OutputElement';
import { SourceElement } from '../elements/SourceElement';

const MAKERS: Record<string, () => Component> = {
  NOT: createNotGate,
  AND: createAndGate,
  OR: createOrGate,
  NAND: createNandGate,
  NOR: createNorGate,
  XOR: createXorGate,
  SOURCE: () => new SourceElement(),
  EXTERNAL_SOURCE: () => new ExternalSourceElement(),
  OUTPUT: () => new OutputElement(),
  EXTERNAL_OUTPUT: () => new ExternalOutputElement(),
  CLOCK_SOURCE: () => new ClockSourceElement(),
};

/** The maker of a component for a type word of the circuit file; calling it starts its back-end create call. */
export function createComponentByType(type: string): () => Component {
  const maker = Object.hasOwn(MAKERS, type) ? MAKERS[type] : undefined;
  if (!maker) throw new Error(`invalid type "${type}"`);
  return maker;
}
