import { Container, Graphics, Text, type Application, type FederatedPointerEvent } from 'pixi.js';
import { invalidate } from '../canvas/invalidate';
import type { Component } from '../elements/Component';
import { clockSourceIcon } from '../elements/ClockSourceElement';
import { COMPONENT_MAKERS } from '../elements/componentMakers';
import { ExternalOutputElement } from '../elements/ExternalOutputElement';
import { ExternalSourceElement } from '../elements/ExternalSourceElement';
import { drawAndShape, drawNandShape, drawNorShape, drawNotShape, drawOrShape, drawXorShape } from '../elements/gateShapes';
import { OutputElement } from '../elements/OutputElement';
import { sourceIcon } from '../elements/SourceElement';
import { layoutDrawer } from './drawerLayout';

interface WorldPoint {
  x: number;
  y: number;
}

/** What the palette uses of the canvas manager. */
export interface PaletteManager {
  app: Application;
  scale(): number;
  offset(): WorldPoint;
  addToCanvas(element: Component, position?: WorldPoint, selectable?: boolean): void;
}

export interface PaletteItem {
  /** Makes a new placed component, which starts its back-end create call. */
  constructor: () => Component;
  /** Makes a new picture of the component, in component units. */
  graphic: () => Container;
  label: string;
  sprite?: Container;
}

export interface PaletteGroup {
  title: string;
  items: PaletteItem[];
}

const DRAWER_X = 20;
const DRAWER_Y = 100;
const DRAWER_WIDTH = 250;
const DRAWER_HEIGHT = 510;

function item(constructor: () => Component, graphic: () => Container, label: string): PaletteItem {
  return { constructor, graphic, label };
}

/** The drawer of component cards at the left of the canvas, from which new parts are dragged. */
export class ComponentPalette {
  templates: PaletteGroup[] = [
    {
      title: 'Portas Lógicas',
      items: [
        item(COMPONENT_MAKERS.NOT, drawNotShape, 'Not'),
        item(COMPONENT_MAKERS.AND, drawAndShape, 'And'),
        item(COMPONENT_MAKERS.OR, drawOrShape, 'Or'),
        item(COMPONENT_MAKERS.NAND, drawNandShape, 'Nand'),
        item(COMPONENT_MAKERS.NOR, drawNorShape, 'Nor'),
        item(COMPONENT_MAKERS.XOR, drawXorShape, 'Xor'),
      ],
    },
    {
      title: 'Entradas',
      items: [
        item(COMPONENT_MAKERS.SOURCE, sourceIcon, 'Fonte'),
        item(COMPONENT_MAKERS.EXTERNAL_SOURCE, ExternalSourceElement.iconGraphics, 'Fonte\nexterna'),
        item(COMPONENT_MAKERS.CLOCK_SOURCE, clockSourceIcon, 'Fonte\nde pulsos'),
      ],
    },
    {
      title: 'Saídas',
      items: [
        item(COMPONENT_MAKERS.OUTPUT, OutputElement.iconGraphics, 'Saída'),
        item(COMPONENT_MAKERS.EXTERNAL_OUTPUT, ExternalOutputElement.iconGraphics, 'Saída\nexterna'),
      ],
    },
  ];
  drawer: Container = new Container({ label: 'palette' });
  graphics: Graphics = new Graphics();
  selectedSprite: Container | undefined = undefined;
  selectedTemplate: PaletteItem | undefined = undefined;
  manager: PaletteManager;

  constructor(manager: PaletteManager) {
    this.manager = manager;
    this.drawer.position.set(DRAWER_X, DRAWER_Y);
    this.graphics.roundRect(0, 0, DRAWER_WIDTH, DRAWER_HEIGHT, 20).fill(0xd9d9d9);
    this.drawer.addChild(this.graphics);
    this.setupDrawerComponents();
    manager.app.stage.addChild(this.drawer);
  }

  setupDrawerComponents(): void {
    const titles = this.templates.map(
      (group) => new Text({ text: group.title, style: { fontFamily: 'Arial', fontSize: 18, fill: 0, align: 'left' } }),
    );
    const layout = layoutDrawer(
      DRAWER_WIDTH,
      this.templates.map((group, i) => ({ titleHeight: titles[i].height, itemCount: group.items.length })),
    );
    this.templates.forEach((group, g) => {
      titles[g].position.set(layout.titles[g].x, layout.titles[g].y);
      this.drawer.addChild(titles[g]);
      group.items.forEach((template, i) => {
        const card = this.makeCard(template);
        card.position.set(layout.cards[g][i].x, layout.cards[g][i].y);
        template.sprite = card;
        this.drawer.addChild(card);
      });
    });
    const stage = this.manager.app.stage;
    stage.on('pointerup', this.handleEndDragComponent);
    stage.on('pointerupoutside', this.handleEndDragComponent);
  }

  private makeCard(template: PaletteItem): Container {
    const card = new Container({ label: 'paletteCard' });
    const background = new Graphics().roundRect(0, 0, 140, 180, 20).fill({ color: 0xe04c0b, alpha: 0.5 });
    const picture = template.graphic();
    const bounds = picture.getLocalBounds();
    picture.position.set(70 - (bounds.x + bounds.width / 2), 60 - (bounds.y + bounds.height / 2));
    const label = new Text({
      text: template.label,
      style: { fontFamily: 'Arial', fontSize: 30, fill: 0, align: 'center' },
    });
    label.anchor.set(0.5, 1);
    label.position.set(70, 170);
    card.addChild(background, picture, label);
    card.scale.set(0.5);
    card.cursor = 'grab';
    card.eventMode = 'static';
    card.on('pointerdown', (event: FederatedPointerEvent) => this.handleStartDragComponent(template, event));
    return card;
  }

  private placeGhost(ghost: Container, event: FederatedPointerEvent): void {
    const x = event.global.x - ghost.width / 2;
    const y = event.global.y - ghost.height / 2;
    if (x === ghost.x && y === ghost.y) return;
    ghost.position.set(x, y);
    invalidate();
  }

  handleStartDragComponent(template: PaletteItem, event: FederatedPointerEvent): void {
    this.selectedTemplate = template;
    const ghost = template.graphic();
    ghost.scale.set(this.manager.scale());
    ghost.alpha = 0.2;
    this.placeGhost(ghost, event);
    this.selectedSprite = ghost;
    const stage = this.manager.app.stage;
    stage.addChild(ghost);
    stage.on('pointermove', this.handleDragComponent);
  }

  handleDragComponent = (event: FederatedPointerEvent): void => {
    if (this.selectedSprite) this.placeGhost(this.selectedSprite, event);
  };

  /** Places the new part at the world point under the ghost's top-left corner. */
  handleEndDragComponent = (): void => {
    const stage = this.manager.app.stage;
    const ghost = this.selectedSprite;
    const template = this.selectedTemplate;
    if (ghost && template) {
      const scale = this.manager.scale();
      const offset = this.manager.offset();
      const position = { x: ghost.x / scale - offset.x, y: ghost.y / scale - offset.y };
      this.manager.addToCanvas(template.constructor(), position, true);
      stage.removeChild(ghost);
      ghost.destroy({ children: true });
      invalidate();
      this.selectedSprite = undefined;
      this.selectedTemplate = undefined;
    }
    stage.off('pointermove', this.handleDragComponent);
  };
}
