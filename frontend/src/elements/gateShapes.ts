// The six gate pictures, filled white and outlined black; the same pictures serve the canvas and the palette.
import { Container, Graphics } from 'pixi.js';
import { FILL_WHITE, OUTLINE } from './componentPictures';

export function drawNotShape(): Graphics {
  return new Graphics()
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
}

function andBody(g: Graphics): Graphics {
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

export function drawAndShape(): Graphics {
  return andBody(new Graphics()).moveTo(80, 40).lineTo(100, 40).fill(FILL_WHITE).stroke(OUTLINE);
}

export function drawNandShape(): Graphics {
  return andBody(new Graphics())
    .circle(90, 40, 7.5)
    .moveTo(97.5, 40)
    .lineTo(120, 40)
    .fill(FILL_WHITE)
    .stroke(OUTLINE);
}

function orLeads(outputFrom: number, outputTo: number): Graphics {
  return new Graphics()
    .moveTo(0, 20)
    .lineTo(30, 20)
    .moveTo(0, 60)
    .lineTo(30, 60)
    .moveTo(outputFrom, 40)
    .lineTo(outputTo, 40)
    .stroke(OUTLINE);
}

function orBody(): Graphics {
  return new Graphics().moveTo(20, 10).bezierCurveTo(40, 40, 40, 40, 20, 70).bezierCurveTo(100, 70, 100, 10, 20, 10);
}

export function drawOrShape(): Container {
  const shape = new Container();
  shape.addChild(orLeads(80, 100), orBody().fill(FILL_WHITE).stroke(OUTLINE));
  return shape;
}

export function drawNorShape(): Container {
  const shape = new Container();
  shape.addChild(orLeads(95, 120), orBody().circle(87.5, 40, 7.5).fill(FILL_WHITE).stroke(OUTLINE));
  return shape;
}

export function drawXorShape(): Container {
  const shape = new Container();
  const leads = orLeads(80, 100);
  leads.moveTo(12, 10).bezierCurveTo(32, 40, 32, 40, 12, 70).stroke(OUTLINE);
  shape.addChild(leads, orBody().fill(FILL_WHITE).stroke(OUTLINE));
  return shape;
}
