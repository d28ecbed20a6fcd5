import type { Component } from '../elements/Component';
import { COMPONENT_MAKERS, type ComponentTypeWord } from '../elements/componentMakers';

/** The maker of a component for a type word of the circuit file; calling it starts its back-end create call. */
export function createComponentByType(type: string): () => Component {
  if (!Object.hasOwn(COMPONENT_MAKERS, type)) throw new Error(`invalid type "${type}"`);
  return COMPONENT_MAKERS[type as ComponentTypeWord];
}
