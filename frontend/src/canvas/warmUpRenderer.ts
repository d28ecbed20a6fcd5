// The first canvas of a session pays for what the web engine and the renderer set up only once: the GL
// context and its programs, the measuring and drawing of text, and the first runs of the drawing code.
// Drawing each picture once on a small canvas of its own, while the start page waits for the user, pays
// for that before a circuit is opened. The canvas is never shown and is gone afterwards.
import { Application, Container } from 'pixi.js';
import { lampIcon, makeCaption, sourceBoxGraphics } from '../elements/componentPictures';
import { drawAndShape, drawNandShape, drawNorShape, drawNotShape, drawOrShape, drawXorShape } from '../elements/gateShapes';

export async function warmUpRenderer(): Promise<void> {
  const app = new Application();
  await app.init({ width: 64, height: 64 });
  const pictures = new Container();
  pictures.addChild(
    sourceBoxGraphics(),
    lampIcon(),
    drawNotShape(),
    drawAndShape(),
    drawNandShape(),
    drawOrShape(),
    drawNorShape(),
    drawXorShape(),
    makeCaption(['0', '1']),
  );
  app.stage.addChild(pictures);
  app.render();
  // The pictures' drawings are shared with the editor's parts and stay; only this canvas's own objects go.
  app.destroy({ removeView: true }, { children: true });
}
