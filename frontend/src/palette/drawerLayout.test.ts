import { expect, it } from 'vitest';
import { layoutDrawer } from './drawerLayout';

it('puts three cards a row, rows 100 apart, each further title 10 below the last row', () => {
  const h = 21;
  const layout = layoutDrawer(250, [
    { titleHeight: h, itemCount: 6 },
    { titleHeight: h, itemCount: 3 },
    { titleHeight: h, itemCount: 2 },
  ]);
  expect(layout.titles).toEqual([
    { x: 15, y: 25 },
    { x: 15, y: 230 + h },
    { x: 15, y: 335 + 2 * h },
  ]);
  const row = (y: number, count: number) => [15, 90, 165].slice(0, count).map((x) => ({ x, y }));
  expect(layout.cards).toEqual([[...row(30 + h, 3), ...row(130 + h, 3)], row(235 + 2 * h, 3), row(340 + 3 * h, 2)]);
});
