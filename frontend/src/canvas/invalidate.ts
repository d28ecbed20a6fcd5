// The editor's canvas is drawn only when something on it changed: a frame drawn in software on every core,
// sixty times a second, for a picture that stays the same would keep the machine busy for nothing. Whatever
// changes what the canvas shows (a level's tint, a placed, moved or deleted element, the view, the wire
// tool's preview, the rubber band, a caption, the window's size) calls `invalidate`. The next animation frame
// then runs the application's ticker once: its per-frame callbacks (the view's followers, the grid, the zoom
// text, the buttons, the wire tool) and, last, the drawing. However many changes come before it, they make
// one frame; a change made during a frame asks for the next one.

/** What drawing on request needs of the rendering application: its ticker, stopped, run by hand. */
export interface FrameSource {
  ticker: { update(currentTime?: number): void };
}

export interface FrameRequests {
  /** Asks for one frame; nothing when one is pending already or the requests have stopped. */
  invalidate(): void;
  /** Drops a pending frame; no frame is drawn afterwards. */
  stop(): void;
}

let current: FrameRequests | undefined;

/** Asks for a frame of the editor's canvas; does nothing while no canvas draws on request. */
export function invalidate(): void {
  current?.invalidate();
}

/**
 * Draws the application's frames on request only, from now until `stop`; its requests are those that
 * `invalidate` makes. The application's ticker must not run by itself.
 */
export function drawOnRequest(app: FrameSource): FrameRequests {
  let pending: number | undefined;
  let stopped = false;
  const frame = (): void => {
    pending = undefined;
    // The time of the call, not the frame's start: the ticker runs its callbacks only for a later time than
    // its last run.
    app.ticker.update(performance.now());
  };
  const requests: FrameRequests = {
    invalidate() {
      if (stopped || pending !== undefined) return;
      pending = requestAnimationFrame(frame);
    },
    stop() {
      stopped = true;
      if (pending !== undefined) cancelAnimationFrame(pending);
      pending = undefined;
      if (current === requests) current = undefined;
    },
  };
  current = requests;
  return requests;
}
