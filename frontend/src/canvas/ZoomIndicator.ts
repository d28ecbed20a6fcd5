import { Text, type Application } from 'pixi.js';

/** The zoom percentage at the bottom-left corner of the canvas. */
export class ZoomIndicator {
  readonly indicator = new Text({ text: ZoomIndicator.scaleText(1), label: 'zoomIndicator' });
  scale = 1;
  private readonly app: Application;
  private readonly currentScale: () => number;

  constructor(app: Application, currentScale: () => number) {
    this.app = app;
    this.currentScale = currentScale;
  }

  /** The scale as a percentage without decimals: 1 reads "100%". */
  static scaleText(scale: number): string {
    return `${(scale * 100).toFixed(0)}%`;
  }

  mount(): void {
    this.app.stage.addChild(this.indicator);
    this.app.ticker.add(this.loop);
  }

  readonly loop = (): void => {
    const scale = this.currentScale();
    if (scale !== this.scale) {
      this.scale = scale;
      this.indicator.text = ZoomIndicator.scaleText(scale);
    }
    this.indicator.x = 30;
    this.indicator.y = this.app.screen.height - this.indicator.height - 30;
  };
}
