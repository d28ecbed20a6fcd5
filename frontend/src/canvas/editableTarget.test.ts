import { describe, expect, it } from 'vitest';
import { isEditableTarget } from './editableTarget';

describe('isEditableTarget', () => {
  it.each<[string, string, boolean]>([
    ['the title', '<input class="title-input" type="text">', true],
    ['a number input', '<input type="number">', true],
    ['an input of no given type', '<input>', true],
    ['a text area', '<textarea></textarea>', true],
    ['editable content', '<div contenteditable="true"></div>', true],
    ['an element inside editable content', '<div contenteditable=""><b></b></div>', true],
    ['a check box', '<input type="checkbox">', false],
    ['a button', '<button>Salvar</button>', false],
    ['content made not editable', '<div contenteditable="false"></div>', false],
    ['the canvas', '<canvas></canvas>', false],
  ])('%s: %s', (_what, markup, editable) => {
    document.body.innerHTML = markup;
    const element = document.body.firstElementChild!;
    expect(isEditableTarget(element.firstElementChild ?? element)).toBe(editable);
  });

  it('takes the document and a missing target as not editable', () => {
    expect(isEditableTarget(document)).toBe(false);
    expect(isEditableTarget(null)).toBe(false);
  });
});
