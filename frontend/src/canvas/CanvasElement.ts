import type { Container, FederatedPointerEvent } from 'pixi.js';
import { generateElementId } from '../elements/generateElementId';
import { circuitStore } from '../stores/circuitStore.svelte';
import { invalidate } from './invalidate';
import type { PlacedElement, WorldPoint } from './PlacedElement';

const PRIMARY_BUTTON = 0;

/**
 * The canvas's wrapper of one placed element: its page id, its world position (the very record given at
 * placement, moved in place) and its move by dragging, applied when the primary button is released.
 */
export class CanvasElement {
  private readonly _id: string;
  readonly container: Container;
  scale: number;
  offset: WorldPoint;
  dragOffset: WorldPoint = { x: 0, y: 0 };
  dragStart: WorldPoint | undefined = undefined;
  readonly element: PlacedElement;
  readonly position: WorldPoint;
  private readonly stage: Container;

  constructor(element: PlacedElement, position: WorldPoint, scale: number, offset: WorldPoint, stage: Container, id?: string) {
    this.element = element;
    this.position = position;
    this.scale = scale;
    this.offset = { x: offset.x, y: offset.y };
    this.stage = stage;
    this._id = id ?? generateElementId();
    this.container = element.getElement();
    this.container.label = this._id;
    this.container.scale.set(scale);
    this.updateContainerPosition();
    this.setDragEvents();
  }

  get id(): string {
    return this._id;
  }

  adjustScale(scale: number): void {
    this.scale = scale;
    this.container.scale.set(scale);
    this.updateContainerPosition();
  }

  adjustOffset(offset: WorldPoint): void {
    this.offset = { x: offset.x, y: offset.y };
    this.updateContainerPosition();
  }

  updateContainerPosition(): void {
    this.container.x = (this.position.x + this.offset.x) * this.scale;
    this.container.y = (this.position.y + this.offset.y) * this.scale;
  }

  incrementPosition(delta: WorldPoint): void {
    this.position.x += delta.x;
    this.position.y += delta.y;
    this.updateContainerPosition();
    invalidate();
  }

  setDragEvents(): void {
    this.container.on('pointerdown', this.handleStartDrag);
    this.stage.on('pointerup', this.handleEndDrag);
    this.stage.on('pointerupoutside', this.handleEndDrag);
  }

  /** Removes every listener of the wrapper, so that an element taken off the canvas reacts to nothing. */
  removeDragEvents(): void {
    this.container.off('pointerdown', this.handleStartDrag);
    this.stage.off('pointerup', this.handleEndDrag);
    this.stage.off('pointerupoutside', this.handleEndDrag);
    this.stage.off('pointermove', this.handleDrag);
  }

  readonly handleStartDrag = (event: FederatedPointerEvent): void => {
    if (event.button !== PRIMARY_BUTTON) return;
    this.dragStart = { x: event.clientX, y: event.clientY };
    this.stage.off('pointermove', this.handleDrag);
    this.stage.on('pointermove', this.handleDrag);
  };

  readonly handleDrag = (event: FederatedPointerEvent): void => {
    if (!this.dragStart) return;
    this.dragOffset = {
      x: (event.clientX - this.dragStart.x) / this.scale,
      y: (event.clientY - this.dragStart.y) / this.scale,
    };
  };

  readonly handleEndDrag = (event: FederatedPointerEvent): void => {
    if (event.button !== PRIMARY_BUTTON || !this.dragStart) return;
    this.incrementPosition(this.dragOffset);
    this.dragOffset = { x: 0, y: 0 };
    this.dragStart = undefined;
    this.stage.off('pointermove', this.handleDrag);
    circuitStore.setChanged();
  };
}
