// Drawing shared by several component kinds, in component units (x to the right, y downward).
import { Container, Graphics, GraphicsContext, Text, TextStyle } from 'pixi.js';
import { invalidate } from '../canvas/invalidate';

export const FILL_HIGH = 65280;
export const FILL_LOW = 16711680;
export const FILL_UNKNOWN = 14540253;
export const FILL_WHITE = 16777215;
export const OUTLINE = { width: 4, color: 0 } as const;

/** The fill of a source or output for its last level word: green, red, or light grey for any other word. */
export function levelFill(state: string): number {
  if (state === 'HIGH') return FILL_HIGH;
  if (state === 'LOW') return FILL_LOW;
  return FILL_UNKNOWN;
}

/** The source box, 80 by 80 from (0,0), with its lead from (80,40) to (100,40), in white. */
export function drawSourceBox(context: GraphicsContext): GraphicsContext {
  context.rect(0, 0, 80, 80).fill(FILL_WHITE).stroke(OUTLINE);
  context.moveTo(80, 40).lineTo(100, 40).stroke(OUTLINE);
  return context;
}

/** The lamp: lead from (0,40) to (20,40) and a circle of radius 30 centred on (50,40), in white. */
export function drawLamp(context: GraphicsContext): GraphicsContext {
  context.moveTo(0, 40).lineTo(20, 40).stroke(OUTLINE);
  context.circle(50, 40, 30).fill(FILL_WHITE).stroke(OUTLINE);
  return context;
}

// Every source box and every lamp on the canvas is the same drawing: it is made once, in white, and shared.
// A part shows its level as a tint of it, which multiplies: the white fill takes the level's colour and the
// black outline stays black. A change of level is then a new tint, not a new drawing.
const SOURCE_BOX = drawSourceBox(new GraphicsContext());
const LAMP = drawLamp(new GraphicsContext());

/** A new source box on the shared drawing, in white: for a part, which tints it, and for the palette. */
export function sourceBoxGraphics(): Graphics {
  return new Graphics(SOURCE_BOX);
}

/** A new lamp on the shared drawing, in white, for a part to tint. */
export function lampGraphics(): Graphics {
  return new Graphics(LAMP);
}

/** Shows a source box or a lamp in the fill of its level word. */
export function showLevel(graphics: Graphics, state: string): void {
  graphics.tint = levelFill(state);
  invalidate();
}

/** The palette picture of a lamp: the lamp in white. */
export function lampIcon(): Container {
  const icon = new Container();
  icon.addChild(lampGraphics());
  return icon;
}

// One style for every caption: a text style is made and keyed once, not once for each placed part.
const CAPTION_STYLE = new TextStyle({ fontFamily: 'Arial', fontSize: 14, align: 'center', fill: 0 });

/** A component's caption: centred lines of Arial 14, rendered at twice the resolution, at (6,14). */
export function makeCaption(lines: string[]): Text {
  const text = new Text({ text: lines.join('\n'), style: CAPTION_STYLE, resolution: 2 });
  text.position.set(6, 14);
  return text;
}

const STRICT_DECIMAL = /^[+-]?(\d+(\.\d*)?|\.\d+)$/;

/**
 * Reads a text as a decimal number, blanks at both ends ignored; any other text (an empty one included) gives
 * NaN, which the call bridge carries as JSON null.
 */
export function readDecimal(text: string): number {
  const trimmed = text.trim();
  return STRICT_DECIMAL.test(trimmed) ? Number(trimmed) : Number.NaN;
}
