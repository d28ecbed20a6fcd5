import { Container, Graphics, Text, type Application } from 'pixi.js';

/** The "Centralizar" button: back to scale 1 and offset (0, 0). */
export class CenterButton {
  readonly button = new Container({ label: 'centerButton' });
  readonly graphics = new Graphics().roundRect(0, 0, 110, 50, 15).fill('#e04c0b');
  private readonly app: Application;
  private readonly resetView: () => void;

  constructor(app: Application, resetView: () => void) {
    this.app = app;
    this.resetView = resetView;
    const label = new Text({ text: 'Centralizar', style: { fill: '#ffffff', fontSize: 16 } });
    label.position.set(15, 16);
    this.button.addChild(this.graphics, label);
  }

  mount(): void {
    this.app.stage.addChild(this.button);
    this.button.eventMode = 'static';
    this.button.on('click', this.resetView);
    this.button.on('tap', this.resetView);
    this.app.ticker.add(this.loop);
  }

  readonly loop = (): void => {
    this.button.x = 120;
    this.button.y = this.app.screen.height - 70;
  };
}
