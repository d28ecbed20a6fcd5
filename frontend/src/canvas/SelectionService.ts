import type { CanvasManager } from './CanvasManager';
import type { PlacedElement } from './PlacedElement';

/** The list of selected elements; Escape (released anywhere in the page) clears it. */
export class SelectionService {
  private _selected: PlacedElement[] = [];
  readonly manager: CanvasManager;

  constructor(manager: CanvasManager) {
    this.manager = manager;
    document.addEventListener('keyup', this.handleKeyUp);
  }

  /** A copy of the selection, in the order given to the last `select`. */
  get selected(): PlacedElement[] {
    return [...this._selected];
  }

  select(list: PlacedElement[]): void {
    console.debug('selection before', this._selected);
    for (const element of this._selected) element.setSelected(false);
    this._selected = [...list];
    for (const element of this._selected) element.setSelected(true);
    console.debug('selection after', this._selected);
  }

  clearSelection(): void {
    for (const element of this._selected) element.setSelected(false);
    this._selected = [];
  }

  /** Removes the Escape binding; the editor calls it when it is left. */
  destroy(): void {
    document.removeEventListener('keyup', this.handleKeyUp);
  }

  private readonly handleKeyUp = (event: KeyboardEvent): void => {
    if (event.key === 'Escape') this.clearSelection();
  };
}
