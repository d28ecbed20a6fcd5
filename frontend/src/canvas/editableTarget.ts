// Keys that the canvas binds on the whole document must leave alone what the user types into a field.

// Input types that take no typed text.
const NOT_TYPED = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit']);

/** True when the event's target is a field that a key edits: a text input, a text area or editable content. */
export function isEditableTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLInputElement) return !NOT_TYPED.has(target.type);
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  // Editable content, also where the browser does not say so through `isContentEditable`.
  return target.closest('[contenteditable]:not([contenteditable="false"])') !== null;
}
