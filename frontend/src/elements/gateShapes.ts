// The six gate pictures, filled white and outlined black; the same pictures serve the canvas and the palette.
// Every gate of a kind looks the same, so each kind's drawing is made once and shared by all its pictures.
import { Container, Graphics, GraphicsContext } from 'pixi.js';
import { FILL_WHITE, OUTLINE } from './componentPictures';

const NOT_PICTURE = new GraphicsContext()
  .moveTo(0, 40)
  .lineTo(20, 40)
  .lineTo(20, 10)
  .lineTo(65, 40)
  .lineTo(20, 70)
  .lineTo(20, 40)
  .circle(72.5, 40, 7.5)
  .moveTo(80, 40)
  .lineTo(100, 40)
  .fill(FILL_WHITE)
  .stroke(OUTLINE);

function andBody(g: GraphicsContext): GraphicsContext {
  return g
    .moveTo(0, 20)
    .lineTo(20, 20)
    .moveTo(0, 60)
    .lineTo(20, 60)
    .moveTo(60, 10)
    .lineTo(20, 10)
    .lineTo(20, 70)
    .lineTo(60, 70)
    .bezierCurveTo(90, 50, 90, 30, 60, 10);
}

const AND_PICTURE = andBody(new GraphicsContext()).moveTo(80, 40).lineTo(100, 40).fill(FILL_WHITE).stroke(OUTLINE);

const NAND_PICTURE = andBody(new GraphicsContext()).circle(90, 40, 7.5).moveTo(97.5, 40).lineTo(120, 40).fill(FILL_WHITE).stroke(OUTLINE);

function orLeads(outputFrom: number, outputTo: number): GraphicsContext {
  return new GraphicsContext().moveTo(0, 20).lineTo(30, 20).moveTo(0, 60).lineTo(30, 60).moveTo(outputFrom, 40).lineTo(outputTo, 40).stroke(OUTLINE);
}

function orBody(): GraphicsContext {
  return new GraphicsContext().moveTo(20, 10).bezierCurveTo(40, 40, 40, 40, 20, 70).bezierCurveTo(100, 70, 100, 10, 20, 10);
}

const OR_LEADS = orLeads(80, 100);
const OR_BODY = orBody().fill(FILL_WHITE).stroke(OUTLINE);
const NOR_LEADS = orLeads(95, 120);
const NOR_BODY = orBody().circle(87.5, 40, 7.5).fill(FILL_WHITE).stroke(OUTLINE);
const XOR_LEADS = orLeads(80, 100).moveTo(12, 10).bezierCurveTo(32, 40, 32, 40, 12, 70).stroke(OUTLINE);

function layered(...layers: GraphicsContext[]): Container {
  const shape = new Container();
  shape.addChild(...layers.map((layer) => new Graphics(layer)));
  return shape;
}

export function drawNotShape(): Graphics {
  return new Graphics(NOT_PICTURE);
}

export function drawAndShape(): Graphics {
  return new Graphics(AND_PICTURE);
}

export function drawNandShape(): Graphics {
  return new Graphics(NAND_PICTURE);
}

export function drawOrShape(): Container {
  return layered(OR_LEADS, OR_BODY);
}

export function drawNorShape(): Container {
  return layered(NOR_LEADS, NOR_BODY);
}

export function drawXorShape(): Container {
  return layered(XOR_LEADS, OR_BODY);
}
