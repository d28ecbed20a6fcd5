// Page element ids: the placing time in milliseconds, a hyphen, the prefix, a hyphen and a page-wide counter.
let counter = 0;

export function generateElementId(prefix = ''): string {
  return `${Date.now()}-${prefix}-${counter++}`;
}
