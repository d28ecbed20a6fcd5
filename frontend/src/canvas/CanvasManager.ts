import { Container, Culler, type Application, type Bounds } from 'pixi.js';
import { ConnectionManager } from '../connections/ConnectionManager';
import { endCanvasVisit } from '../backend/callGate';
import { generateCircuitDescription } from '../description/generateCircuitDescription';
import { rebuildCircuit } from '../description/rebuildCircuit';
import type { CircuitFile } from '../files/CircuitFile';
import { circuitStore } from '../stores/circuitStore.svelte';
import { CanvasElement } from './CanvasElement';
import { DragViewService } from './DragViewService';
import { Grid } from './Grid';
import { invalidate } from './invalidate';
import type { Component } from '../elements/Component';
import type { WireNode } from '../wires/WireNode';
import { isComponent, isWire, type PlacedElement, type ScreenBounds, type WorldPoint } from './PlacedElement';
import { SelectionBox } from './SelectionBox';
import { SelectionService } from './SelectionService';
import { ZoomViewService } from './ZoomViewService';

/** How often the placed elements ask the back end for their levels. */
export const POLL_INTERVAL_MS = 100;
/** How far beside a wire's segment a new wire's end still links to it, in world units. */
const WIRE_LINK_MARGIN = 2;

/**
 * Everything placed on the editor canvas, and the view: pan, zoom, the grid, the level poll, selection and
 * deletion. A world point p shows at screen point ((p.x + offset.x) × scale, (p.y + offset.y) × scale).
 */
export class CanvasManager {
  readonly dragViewService: DragViewService;
  readonly zoomViewService: ZoomViewService;
  readonly selectionService: SelectionService;
  readonly canvasContainer: Container;
  readonly connectionManager: ConnectionManager;
  readonly canvasComponents: Component[] = [];
  lastScale: number;
  lastOffset: WorldPoint;
  readonly canvasElements: CanvasElement[] = [];
  readonly app: Application;
  private readonly grid: Grid;
  readonly selectionBox: SelectionBox;
  private pollTimer: ReturnType<typeof setInterval> | undefined;

  constructor(app: Application, circuit?: CircuitFile) {
    this.connectionManager = new ConnectionManager();
    this.app = app;
    this.dragViewService = new DragViewService(app.stage, () => this.zoomViewService.scale);
    this.zoomViewService = new ZoomViewService(app.stage, this.dragViewService);
    this.selectionService = new SelectionService(this);
    this.lastScale = this.scale();
    this.lastOffset = this.offset();
    this.canvasContainer = new Container({ label: 'circuit' });
    app.stage.addChild(this.canvasContainer);
    this.grid = new Grid();
    this.canvasContainer.addChild(this.grid.getElement());
    this.selectionBox = new SelectionBox(this, app.stage);
    this.startPoll();
    if (circuit) {
      try {
        rebuildCircuit(this, circuit);
      } catch (error) {
        // An opened file never leaves a half-built editor behind: stop what has started and let the page
        // decide where to go.
        this.destroy();
        throw error;
      }
    }
    app.ticker.add(this.loop);
  }

  /** A copy of the selection. */
  get selected(): PlacedElement[] {
    return this.selectionService.selected;
  }

  scale(): number {
    return this.zoomViewService.scale;
  }

  offset(): WorldPoint {
    return this.dragViewService.offset;
  }

  scaleOffset(factor: number): void {
    this.dragViewService.scaleOffset(factor);
  }

  incrementOffset(dx: number, dy: number): void {
    this.dragViewService.incrementOffset(dx, dy);
  }

  readonly resetView = (): void => {
    this.zoomViewService.resetScale();
    this.dragViewService.clearOffset();
  };

  /** Per frame: the grid follows the view, and the placed elements follow it when it changed. */
  readonly loop = (): void => {
    const scale = this.scale();
    const offset = this.offset();
    this.grid.loop(scale, offset, this.app.screen.width, this.app.screen.height);
    if (scale !== this.lastScale) {
      this.lastScale = scale;
      for (const wrapper of this.canvasElements) wrapper.adjustScale(scale);
    }
    if (offset.x !== this.lastOffset.x || offset.y !== this.lastOffset.y) {
      this.lastOffset = { x: offset.x, y: offset.y };
      for (const wrapper of this.canvasElements) wrapper.adjustOffset(offset);
    }
    // Only what falls on the screen is drawn: most of a large circuit lies outside the view.
    Culler.shared.cull(this.canvasContainer, this.app.screen, false);
  };

  /** Every 100 ms every placed element asks for its level; nothing waits for the answers. */
  private startPoll(): void {
    this.pollTimer = setInterval(() => {
      for (const wrapper of this.canvasElements) void wrapper.element.updateSelfState();
    }, POLL_INTERVAL_MS);
  }

  /**
   * Ends what the manager started itself: the level poll and the Escape binding. The rendering application,
   * with its ticker and stage listeners, belongs to the canvas component, which destroys it.
   */
  destroy(): void {
    clearInterval(this.pollTimer);
    this.pollTimer = undefined;
    this.selectionService.destroy();
    endCanvasVisit();
  }

  addToCanvas(element: PlacedElement, position: WorldPoint = { x: 0, y: 0 }, selectable = false, fileId?: string): void {
    this.elementToCanvas(element, position, fileId);
    if (selectable) {
      const container = element.getElement();
      container.eventMode = 'static';
      container.on('click', () => this.select([element]));
    }
    if (isWire(element)) {
      if (!element.isTemp() && fileId === undefined) this.connectNewWire(element);
    } else if (isComponent(element)) {
      this.canvasComponents.push(element);
    }
  }

  elementToCanvas(element: PlacedElement, position: WorldPoint, fileId?: string): CanvasElement {
    const wrapper = new CanvasElement(element, position, this.scale(), this.offset(), this.app.stage, fileId);
    this.canvasElements.push(wrapper);
    // Only whole elements are culled: the per-frame cull need not walk into their parts.
    element.getElement().cullable = true;
    element.getElement().cullableChildren = false;
    this.canvasContainer.addChild(element.getElement());
    invalidate();
    if (fileId === undefined) circuitStore.setChanged();
    return wrapper;
  }

  /** Attaches a just-drawn wire's ends to the terminals they fall on and links it to the wires they touch. */
  private connectNewWire(wire: WireNode): void {
    const ends = wire.getEndPoints();
    for (const component of this.canvasComponents) {
      for (const terminal of component.getTerminals()) {
        const bounds = terminal.element.getBounds();
        for (const end of ends) {
          if (this.checkPixiWithin(end, bounds)) void this.connectionManager.addConnection(wire, terminal);
        }
      }
    }
    for (const wrapper of this.canvasElements) {
      const other = wrapper.element;
      if (other === wire || !isWire(other)) continue;
      const [a, corner, b] = other.getPoints();
      const segments = [
        [a, corner],
        [corner, b],
      ];
      for (const end of ends) {
        for (const [from, to] of segments) {
          const low = { x: Math.min(from.x, to.x) - WIRE_LINK_MARGIN, y: Math.min(from.y, to.y) - WIRE_LINK_MARGIN };
          const high = { x: Math.max(from.x, to.x) + WIRE_LINK_MARGIN, y: Math.max(from.y, to.y) + WIRE_LINK_MARGIN };
          if (this.checkWithin(end, low, high)) void this.connectionManager.addNodesConnection(wire, other);
        }
      }
    }
  }

  getManagedElement(element: PlacedElement): CanvasElement {
    const wrapper = this.canvasElements.find((candidate) => candidate.element === element);
    if (!wrapper) throw new Error('managed element not found');
    return wrapper;
  }

  /** True when the point lies strictly inside the box spanned by the two corners, in any order. */
  checkWithin(point: WorldPoint, corner1: WorldPoint, corner2: WorldPoint): boolean {
    const minX = Math.min(corner1.x, corner2.x);
    const maxX = Math.max(corner1.x, corner2.x);
    const minY = Math.min(corner1.y, corner2.y);
    const maxY = Math.max(corner1.y, corner2.y);
    return point.x > minX && point.x < maxX && point.y > minY && point.y < maxY;
  }

  /** True when the world point lies strictly inside screen bounds taken back to world coordinates. */
  checkPixiWithin(point: WorldPoint, bounds: ScreenBounds | Bounds): boolean {
    const scale = this.scale();
    const offset = this.offset();
    return this.checkWithin(
      point,
      { x: bounds.minX / scale - offset.x, y: bounds.minY / scale - offset.y },
      { x: bounds.maxX / scale - offset.x, y: bounds.maxY / scale - offset.y },
    );
  }

  /** Selects the elements, each wire with its whole link group; repeats are dropped. */
  select(list: PlacedElement[]): void {
    const expanded = list.flatMap((element) => (isWire(element) ? this.connectionManager.getLinkedNodes(element) : [element]));
    const unique = [...new Set(expanded)];
    console.debug('select', unique);
    this.selectionService.select(unique);
  }

  clearSelection(): void {
    this.selectionService.clearSelection();
  }

  /** Selects what lies entirely inside the band's container. */
  selectInside(area: Container): void {
    const box = area.getBounds();
    const inside = this.canvasElements.filter((wrapper) => this.checkContained(box, wrapper.container.getBounds())).map((wrapper) => wrapper.element);
    this.select(inside);
  }

  /** True when the bounds lie inside the box, edges included. */
  checkContained(box: ScreenBounds, bounds: ScreenBounds): boolean {
    const contained = box.minX <= bounds.minX && box.minY <= bounds.minY && box.maxX >= bounds.maxX && box.maxY >= bounds.maxY;
    console.debug('contained', contained, box, bounds);
    return contained;
  }

  /** Takes every selected element off the canvas after starting the release of its attachments. */
  deleteSelection(): void {
    const selected = this.selected;
    if (selected.length === 0) return;
    for (const element of selected) {
      void element.clear();
      this.removeFromCanvas(element);
    }
    circuitStore.setChanged();
  }

  removeFromCanvas(element: PlacedElement): void {
    const index = this.canvasElements.findIndex((wrapper) => wrapper.element === element);
    const wrapper = index >= 0 ? this.canvasElements.splice(index, 1)[0] : undefined;
    this.canvasContainer.removeChild(element.getElement());
    invalidate();
    const componentIndex = this.canvasComponents.indexOf(element as Component);
    if (componentIndex >= 0) this.canvasComponents.splice(componentIndex, 1);
    if (isWire(element)) this.connectionManager.leaveLinkGroup(element);
    wrapper?.removeDragEvents();
  }

  generateCircuitDescription(): CircuitFile {
    return generateCircuitDescription(this);
  }
}
