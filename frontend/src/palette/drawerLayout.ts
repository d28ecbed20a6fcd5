// Where the palette drawer puts its group titles and cards, in drawer coordinates.

export const CARD_WIDTH = 70;
export const CARD_HEIGHT = 90;

export interface DrawerSpot {
  x: number;
  y: number;
}

export interface DrawerLayout {
  titles: DrawerSpot[];
  cards: DrawerSpot[][];
}

/**
 * Lays the groups out one after the other: each title on its own line, the cards three a row in a 250-wide
 * drawer. `groups` gives, for each group, its title's height and how many cards it holds.
 */
export function layoutDrawer(drawerWidth: number, groups: { titleHeight: number; itemCount: number }[]): DrawerLayout {
  const left = drawerWidth / 2 - 110;
  let row = 25;
  let column = left;
  const layout: DrawerLayout = { titles: [], cards: [] };
  for (const group of groups) {
    layout.titles.push({ x: left, y: column === left ? row : row + 100 });
    row += group.titleHeight + 5;
    const cards: DrawerSpot[] = [];
    for (let i = 0; i < group.itemCount; i++) {
      if (column + CARD_WIDTH > drawerWidth - 10) {
        column = left;
        row += 10 + CARD_HEIGHT;
      }
      cards.push({ x: column, y: row });
      column += 5 + CARD_WIDTH;
    }
    layout.cards.push(cards);
  }
  return layout;
}
