// The makers of every kind of component, by the component's type word in the circuit file.
import { ClockSourceElement } from './ClockSourceElement';
import type { Component } from './Component';
import { ExternalOutputElement } from './ExternalOutputElement';
import { ExternalSourceElement } from './ExternalSourceElement';
import { createAndGate, createNandGate, createNorGate, createNotGate, createOrGate, createXorGate } from './GateElement';
import { OutputElement } from './OutputElement';
import { SourceElement } from './SourceElement';

/** Each maker builds a new component, which starts its back-end create call. */
export const COMPONENT_MAKERS = {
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
} as const satisfies Record<string, () => Component>;

/** A type word of the circuit file. */
export type ComponentTypeWord = keyof typeof COMPONENT_MAKERS;
