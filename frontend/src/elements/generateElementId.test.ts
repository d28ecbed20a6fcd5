import { afterEach, expect, it, vi } from 'vitest';
import { generateElementId } from './generateElementId';

afterEach(() => vi.useRealTimers());

it('writes the time in milliseconds, two hyphens and a counter that grows by one', () => {
  vi.useFakeTimers({ now: 1767225600123 });
  const first = generateElementId();
  const second = generateElementId();
  expect(first).toBe('1767225600123--0');
  expect(Number(second.split('--')[1])).toBe(Number(first.split('--')[1]) + 1);
  expect(generateElementId('x')).toMatch(/^1767225600123-x-\d+$/);
});
