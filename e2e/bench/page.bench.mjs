// The editor page with a circuit of about 5,000 elements, in the real window: the file opened through the
// open dialog (time from the dialog's answer until the canvas shows the settled levels, the session's first
// opening apart, with the longest block of the page's thread, which holds the placement, apart), the level
// poll's script time per tick, and the frame rate with the poll running against the poll stopped, and with
// the poll running while every switch flips twice a second, and with the poll running while the pointer
// moves over the canvas; and the time spent drawing per frame. Beside them: the cores that the web process
// uses while the editor sits idle (an empty circuit; the opened circuit with its poll running, and with the
// poll stopped), and the frames drawn per second while a palette part is dragged, the view panned with the
// right button and zoomed with Ctrl+wheel over the opened circuit, the poll running.
//
// PAGE_BENCH_PROGRAMS="base=/path/to/zintorel,new=/path/to/other" measures several builds in one run, one
// after the other; without it the program of ZINTOREL_PROGRAM is measured. PAGE_BENCH_ROUNDS (3) opens per
// program, PAGE_BENCH_UNITS (833) units of six elements each.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { METHOD, childPids, chooseInDialog, editor, median, programList, programPath, startSession, waitFor } from '../harness/index.mjs';

const ROUNDS = Number(process.env.PAGE_BENCH_ROUNDS ?? 3);
const UNITS = Number(process.env.PAGE_BENCH_UNITS ?? 833);
const FRAME_WINDOW_MS = 4000;
const CPU_WINDOW_MS = 5000;
const CLOCK_TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
const programs = programList(process.env.PAGE_BENCH_PROGRAMS ?? `current=${programPath()}`);

// One unit: a switch source feeding a NOT gate, whose output reaches a lamp through two linked wires; six
// elements, four attachments, one link. Components come first in the file (source, gate, lamp per unit), so
// the lamp of unit u is the canvas's child 1 + 3u + 2 (child 0 is the grid).
function circuit(units) {
  const components = [];
  const nodes = [];
  const connections = [];
  const nodeLinks = [];
  const id = (kind, u) => `1767225600000--${kind}${u}`;
  for (let u = 0; u < units; u++) {
    const x = (u % 25) * 520;
    const y = Math.floor(u / 25) * 110;
    components.push({ id: id('s', u), type: 'SOURCE', position: { x, y } });
    components.push({ id: id('g', u), type: 'NOT', position: { x: x + 160, y } });
    components.push({ id: id('o', u), type: 'OUTPUT', position: { x: x + 400, y } });
    const wire = (kind, from, to) =>
      nodes.push({
        id: id(kind, u),
        points: [
          { x: x + from, y: y + 40 },
          { x: x + to, y: y + 40 },
        ],
      });
    wire('w', 100, 160);
    wire('a', 260, 330);
    wire('b', 330, 400);
    connections.push({ node: id('w', u), component: id('s', u), type: 'OUTPUT', index: 0 });
    connections.push({ node: id('w', u), component: id('g', u), type: 'INPUT', index: 0 });
    connections.push({ node: id('a', u), component: id('g', u), type: 'OUTPUT', index: 0 });
    connections.push({ node: id('b', u), component: id('o', u), type: 'INPUT', index: 0 });
    nodeLinks.push([id('a', u), id('b', u)]);
  }
  return { circuit_name: 'Bancada', nodes, components, connections, node_links: nodeLinks };
}

// Installed on the start page, before the editor exists: times every run of the 100 ms poll, lets the bench
// stop and restart it, and watches the opening of the editor.
const PROBES = `
  if (window.__bench) return;
  const bench = (window.__bench = { ticks: [], poll: null, renderMs: 0, renders: 0 });
  const setIntervalOriginal = window.setInterval.bind(window);
  bench.setIntervalOriginal = setIntervalOriginal;
  window.setInterval = function (fn, ms, ...rest) {
    if (ms !== 100) return setIntervalOriginal(fn, ms, ...rest);
    // A tick's work runs in its callback and in the continuations that the callback queued; a continuation
    // queued after the callback runs after those.
    const timed = () => {
      const start = performance.now();
      fn();
      queueMicrotask(() => bench.ticks.push(performance.now() - start));
    };
    // The editor starts its poll right before it places an opened circuit, in the same turn: the placement
    // is the time until the continuations of that turn run.
    const open = bench.open;
    if (open && open.placement === null) {
      const start = performance.now();
      queueMicrotask(() => { open.placement = performance.now() - start; });
      // The renderer exists by now: the longest frame drawn until the levels have settled.
      const renderer = window.__PIXI_APP__.renderer;
      const render = renderer.render.bind(renderer);
      renderer.render = (...args) => {
        const begin = performance.now();
        const result = render(...args);
        const took = performance.now() - begin;
        bench.renderMs += took;
        bench.renders += 1;
        if (open.settled === null) open.longestRender = Math.max(open.longestRender, took);
        return result;
      };
    }
    bench.poll = { timed, handle: setIntervalOriginal(timed, ms) };
    return bench.poll.handle;
  };
  bench.stopPoll = () => clearInterval(bench.poll.handle);
  bench.startPoll = () => { bench.poll.handle = setIntervalOriginal(bench.poll.timed, 100); };
  bench.fill = (graphics) => {
    const fill = graphics.context.instructions.find((instruction) => instruction.action === 'fill');
    const colour = fill ? fill.data.style.color : 0xffffff;
    const tint = graphics.tint ?? 0xffffff;
    const channel = (shift) => Math.round((((colour >> shift) & 255) * ((tint >> shift) & 255)) / 255) << shift;
    return channel(16) | channel(8) | channel(0);
  };
  // Watches one opening: when the editor appears (right after the dialog's answer), when the canvas holds
  // every element, when every lamp shows green, and the longest time the page's thread gave no turn to a
  // timer meanwhile.
  bench.watchOpen = (units) => {
    const open = (bench.open = { appeared: null, placed: null, settled: null, placement: null, longestBlock: 0, longestRender: 0 });
    let last = null;
    const probe = () => {
      const now = performance.now();
      if (last !== null) open.longestBlock = Math.max(open.longestBlock, now - last);
      last = now;
      if (open.settled === null) setTimeout(probe, 0);
    };
    const observer = new MutationObserver(() => {
      if (open.appeared === null && document.querySelector('.circuit')) {
        open.appeared = performance.now();
        observer.disconnect();
        probe();
        check();
      }
    });
    observer.observe(document.body, { childList: true, subtree: true });
    const check = () => {
      const app = window.__PIXI_APP__;
      // The circuit's container (found by its label; builds without labels hold it first on the stage).
      const circuit = app && app.stage ? (app.stage.getChildByLabel('circuit') ?? app.stage.children[0]) : null;
      const placed = circuit ? circuit.children : [];
      if (open.placed === null && placed.length >= 1 + units * 6) open.placed = performance.now();
      if (open.placed !== null) {
        let green = true;
        for (let u = 0; u < units && green; u++) green = bench.fill(placed[1 + 3 * u + 2].children[0]) === 0x00ff00;
        if (green) { open.settled = performance.now(); return; }
      }
      // A timer, not a frame: a page too busy to draw still gets here.
      setTimeout(check, 10);
    };
  };
  // Flips every switch of the circuit twice a second (a click on its switch, as a user's), so that about
  // every element changes level: what a redraw on a level change costs shows in the frame rate.
  bench.startFlipping = (units) => {
    const stage = window.__PIXI_APP__.stage;
    const placed = (stage.getChildByLabel('circuit') ?? stage.children[0]).children;
    bench.flipping = setIntervalOriginal(() => {
      for (let u = 0; u < units; u++) placed[1 + 3 * u].children[1].emit('click', {});
    }, 500);
  };
  bench.stopFlipping = () => clearInterval(bench.flipping);
  // Moves the pointer over the canvas every 8 ms, back and forth across it, as a user's mouse would.
  bench.startMoving = () => {
    const canvas = window.__PIXI_APP__.canvas;
    let step = 0;
    bench.moving = setIntervalOriginal(() => {
      const box = canvas.getBoundingClientRect();
      const along = (step++ % 200) / 200;
      const init = { clientX: box.left + box.width * along, clientY: box.top + box.height * (0.25 + along / 2), pointerId: 1, pointerType: 'mouse', isPrimary: true, bubbles: true };
      canvas.dispatchEvent(new PointerEvent('pointermove', init));
    }, 8);
  };
  bench.stopMoving = () => clearInterval(bench.moving);
  // A user's gestures over the canvas, one event every 8 ms, back and forth: a palette card dragged over the
  // canvas (and dropped at the end), the view panned with the right button, the view zoomed with Ctrl+wheel.
  const pointer = (type, x, y, button, buttons) => {
    const canvas = window.__PIXI_APP__.canvas;
    const box = canvas.getBoundingClientRect();
    const init = { clientX: box.left + x, clientY: box.top + y, button, buttons, pointerId: 1, pointerType: 'mouse', isPrimary: true, bubbles: true, cancelable: true };
    canvas.dispatchEvent(new PointerEvent(type, init));
  };
  const sweep = (step) => { const along = (step % 200) / 100; return along <= 1 ? along : 2 - along; };
  bench.startGesture = (kind) => {
    const app = window.__PIXI_APP__;
    const { width, height } = app.screen;
    let step = 0;
    let move;
    if (kind === 'dragging') {
      const card = app.stage.getChildrenByLabel('paletteCard', true)[0].getBounds();
      pointer('pointerdown', (card.minX + card.maxX) / 2, (card.minY + card.maxY) / 2, 0, 1);
      move = () => pointer('pointermove', 400 + (width - 500) * sweep(step), height / 2, -1, 1);
      bench.endGesture = () => pointer('pointerup', 400 + (width - 500) * sweep(step), height / 2, 0, 0);
    } else if (kind === 'panning') {
      pointer('pointerdown', width / 2, height / 2, 2, 2);
      move = () => pointer('pointermove', width / 2 + 300 * sweep(step), height / 2 + 150 * sweep(step), -1, 2);
      bench.endGesture = () => pointer('pointerup', width / 2 + 300 * sweep(step), height / 2 + 150 * sweep(step), 2, 0);
    } else {
      const canvas = app.canvas;
      const box = canvas.getBoundingClientRect();
      // 25 steps in, 25 out: between 100 % and 225 %.
      move = () => canvas.dispatchEvent(new WheelEvent('wheel', { deltaY: step % 50 < 25 ? -5 : 5, clientX: box.left + width / 2, clientY: box.top + height / 2, ctrlKey: true, bubbles: true, cancelable: true }));
      bench.endGesture = () => {};
    }
    bench.gesture = setIntervalOriginal(() => { step++; move(); }, 8);
  };
  bench.stopGesture = () => { clearInterval(bench.gesture); bench.endGesture(); };
  // Frames drawn in a window of the given length, ended by a timer (a page too busy to draw still ends it).
  bench.frames = (ms, done) => {
    const times = [];
    let running = true;
    const frame = (now) => {
      if (!running) return;
      times.push(now);
      requestAnimationFrame(frame);
    };
    const start = performance.now();
    const renderStart = bench.renderMs;
    const rendersStart = bench.renders;
    requestAnimationFrame(frame);
    setTimeout(() => {
      running = false;
      const end = performance.now();
      const render = times.length ? (bench.renderMs - renderStart) / times.length : 0;
      const marks = [start, ...times, end];
      let longest = 0;
      for (let i = 1; i < marks.length; i++) longest = Math.max(longest, marks[i] - marks[i - 1]);
      const renders = bench.renders - rendersStart;
      const drawn = (renders * 1000) / (end - start);
      const drawing = renders ? (bench.renderMs - renderStart) / renders : 0;
      done({ fps: (times.length * 1000) / (end - start), longest, render, drawn, drawing });
    }, ms);
  };
`;

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))] : NaN;
};
const ms = (value) => `${value.toFixed(0)} ms`;

// The program's web process (the one that runs the page and draws the canvas).
function webProcess(programPid) {
  const pid = childPids(programPid).find((child) => {
    try {
      return fs.readFileSync(`/proc/${child}/cmdline`, 'utf8').includes('WebKitWebProcess');
    } catch {
      return false;
    }
  });
  if (!pid) throw new Error('no web process');
  return pid;
}

// The processor time of a process so far (all its threads, user and system), in seconds.
function cpuSeconds(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / CLOCK_TICKS;
}

// The cores that the process used, on average, over the window.
async function coresDuring(pid, windowMs) {
  const startCpu = cpuSeconds(pid);
  const start = performance.now();
  await new Promise((resolve) => setTimeout(resolve, windowMs));
  return (cpuSeconds(pid) - startCpu) / ((performance.now() - start) / 1000);
}

async function measure({ label, path: program }) {
  process.env.ZINTOREL_PROGRAM = program;
  const session = await startSession();
  const { driver } = session;
  const page = editor(driver);
  await driver.manage().setTimeouts({ script: 120000 });
  const folder = fs.mkdtempSync(path.join(session.environment.folder, 'bench-'));
  const file = path.join(folder, 'bancada.ztl');
  fs.writeFileSync(file, JSON.stringify(circuit(UNITS)));
  const exists = (selector) => driver.executeScript('return document.querySelector(arguments[0]) !== null', selector);
  const opens = [];
  const frames = { on: [], off: [], flipping: [], moving: [], dragging: [], panning: [], zooming: [] };
  const cores = { empty: [], pollOn: [], pollOff: [] };
  const web = webProcess(session.programPid);
  const ticks = [];
  let bareIssue = [];
  try {
    // The empty editor at rest, before any circuit is opened ("Novo Circuito" rebuilds the last one opened).
    await waitFor(() => exists('.home-container'), { what: 'the start page' });
    await page.clickButton('Novo Circuito');
    await waitFor(() => page.scene('return scene.cards.length === 11'), { what: 'the palette' });
    await new Promise((resolve) => setTimeout(resolve, 1000));
    for (let round = 1; round <= ROUNDS; round++) cores.empty.push(await coresDuring(web, CPU_WINDOW_MS));
    await page.leaveEditor();
    for (let round = 1; round <= ROUNDS; round++) {
      await waitFor(() => exists('.home-container'), { what: 'the start page' });
      await driver.executeScript(PROBES);
      await driver.executeScript('window.__bench.watchOpen(arguments[0])', UNITS);
      await page.clickButton('Abrir Circuito');
      await chooseInDialog(file, 'ctrl+l');
      const open = await waitFor(() => driver.executeScript('const o = window.__bench.open; return o.settled !== null ? o : null'), {
        timeoutMs: 120000,
        intervalMs: 200,
        what: 'the opened circuit to settle',
      }).catch(async (error) => {
        console.log(
          JSON.stringify(
            await driver.executeScript(
              `const o = window.__bench.open;
          const stage = window.__PIXI_APP__.stage;
          const placed = (stage.getChildByLabel('circuit') ?? stage.children[0]).children;
          let green = 0; for (let u = 0; u < arguments[0]; u++) green += window.__bench.fill(placed[1 + 3 * u + 2].children[0]) === 0x00ff00;
          return { ...o, children: placed.length, green, now: performance.now() };`,
              UNITS,
            ),
          ),
        );
        throw error;
      });
      opens.push({
        settled: open.settled - open.appeared,
        placed: open.placed - open.appeared,
        placement: open.placement,
        block: open.longestBlock,
        render: open.longestRender,
      });
      console.log(
        `page ${label} open ${round}: settled ${ms(open.settled - open.appeared)} after the answer, ` +
          `all shown at ${ms(open.placed - open.appeared)}, placement ${ms(open.placement)}, longest block ${ms(open.longestBlock)}, ` +
          `longest frame drawn ${ms(open.longestRender)}`,
      );

      // The cores of the web process with the circuit at rest, its poll running (the page's own) and stopped.
      cores.pollOn.push(await coresDuring(web, CPU_WINDOW_MS));
      await driver.executeScript('window.__bench.stopPoll()');
      cores.pollOff.push(await coresDuring(web, CPU_WINDOW_MS));

      // Frame rate with the poll running and stopped, alternately (the poll is left stopped: leaving the editor
      // clears only the interval that the page made itself).
      for (const running of [true, false, true, false]) {
        await driver.executeScript(running ? 'window.__bench.startPoll()' : 'window.__bench.stopPoll()');
        await driver.executeScript('window.__bench.ticks.length = 0');
        const result = await driver.executeAsyncScript('window.__bench.frames(arguments[0], arguments[1])', FRAME_WINDOW_MS);
        (running ? frames.on : frames.off).push(result);
        if (running) ticks.push(...(await driver.executeScript('return window.__bench.ticks.slice()')));
        if (running) await driver.executeScript('window.__bench.stopPoll()');
      }
      // Frame rate with the poll running while the levels change.
      await driver.executeScript('window.__bench.startPoll(); window.__bench.startFlipping(arguments[0])', UNITS);
      for (let repeat = 0; repeat < 2; repeat++) {
        frames.flipping.push(await driver.executeAsyncScript('window.__bench.frames(arguments[0], arguments[1])', FRAME_WINDOW_MS));
      }
      await driver.executeScript('window.__bench.stopFlipping()');
      // Frame rate with the poll running while the pointer moves over the canvas.
      await driver.executeScript('window.__bench.startMoving()');
      frames.moving.push(await driver.executeAsyncScript('window.__bench.frames(arguments[0], arguments[1])', FRAME_WINDOW_MS));
      await driver.executeScript('window.__bench.stopMoving()');
      // Frames drawn with the poll running while the user drags a part, pans and zooms.
      for (const gesture of ['dragging', 'panning', 'zooming']) {
        await driver.executeScript('window.__bench.startGesture(arguments[0])', gesture);
        frames[gesture].push(await driver.executeAsyncScript('window.__bench.frames(arguments[0], arguments[1])', FRAME_WINDOW_MS));
        await driver.executeScript('window.__bench.stopGesture()');
      }
      await driver.executeScript('window.__bench.stopPoll()');
      // What the call function alone costs to issue as many reads as the poll makes, with the poll stopped.
      const node = await session.callValue(METHOD.CreateNode, []);
      bareIssue.push(
        await driver.executeAsyncScript(
          `const [index, node, count, done] = arguments;
           const start = performance.now();
           const calls = [];
           for (let i = 0; i < count; i++) calls.push(window.ObfuscatedCall(index, [node]));
           const issued = performance.now() - start;
           Promise.all(calls).then(() => done(issued), () => done(issued));`,
          METHOD.ReadNodeState,
          node,
          UNITS * 6,
        ),
      );
      await page.leaveEditor();
    }
  } finally {
    await session.stop();
  }
  const fps = (list) => median(list.map((entry) => entry.fps));
  const drawn = (list) => median(list.map((entry) => entry.drawn));
  const longest = (list) => Math.max(...list.map((entry) => entry.longest));
  return {
    label,
    firstSettled: opens[0].settled,
    settled: median(opens.map((o) => o.settled)),
    placed: median(opens.map((o) => o.placed)),
    placement: median(opens.map((o) => o.placement)),
    block: median(opens.map((o) => o.block)),
    render: median(opens.map((o) => o.render)),
    tickMedian: median(ticks),
    tickP90: percentile(ticks, 0.9),
    bareIssue: median(bareIssue),
    fpsOn: fps(frames.on),
    fpsOff: fps(frames.off),
    longestOn: longest(frames.on),
    longestOff: longest(frames.off),
    renderOff: median(frames.off.map((entry) => entry.render)),
    fpsMoving: fps(frames.moving),
    longestMoving: longest(frames.moving),
    fpsFlipping: fps(frames.flipping),
    longestFlipping: longest(frames.flipping),
    coresEmpty: median(cores.empty),
    coresPollOn: median(cores.pollOn),
    coresPollOff: median(cores.pollOff),
    drawnOn: drawn(frames.on),
    drawnOff: drawn(frames.off),
    drawnMoving: drawn(frames.moving),
    drawnFlipping: drawn(frames.flipping),
    gestures: ['dragging', 'panning', 'zooming'].map((gesture) => ({
      drawn: drawn(frames[gesture]),
      fps: fps(frames[gesture]),
      longest: longest(frames[gesture]),
      drawing: median(frames[gesture].map((entry) => entry.drawing)),
    })),
  };
}

const results = [];
for (const entry of programs) results.push(await measure(entry));
console.log(`\npage benchmark, ${UNITS * 6} elements, medians of ${ROUNDS} rounds`);
console.log(
  '| build | first open: settled | open: settled | open: all shown | placement | longest block | longest frame drawn | poll tick (median / p90) | bare issue of as many calls | frames/s poll on / off | longest frame on / off | frames/s, longest frame: poll on, levels changing | frames/s, longest frame: poll on, pointer moving | drawing per frame, poll off |',
);
console.log('|---|---|---|---|---|---|---|---|---|---|---|---|---|---|');
for (const r of results) {
  console.log(
    `| ${r.label} | ${ms(r.firstSettled)} | ${ms(r.settled)} | ${ms(r.placed)} | ${ms(r.placement)} | ${ms(r.block)} | ${ms(r.render)} | ${r.tickMedian.toFixed(1)} / ${r.tickP90.toFixed(1)} ms | ` +
      `${r.bareIssue.toFixed(1)} ms | ${r.fpsOn.toFixed(1)} / ${r.fpsOff.toFixed(1)} (${((r.fpsOn / r.fpsOff) * 100).toFixed(0)} %) | ` +
      `${ms(r.longestOn)} / ${ms(r.longestOff)} | ${r.fpsFlipping.toFixed(1)}, ${ms(r.longestFlipping)} | ` +
      `${r.fpsMoving.toFixed(1)}, ${ms(r.longestMoving)} | ${r.renderOff.toFixed(1)} ms |`,
  );
}

console.log(`\nweb process at rest (cores, medians of ${ROUNDS} windows of ${CPU_WINDOW_MS / 1000} s) and frames drawn per second`);
console.log(
  '| build | cores: empty editor | cores: circuit, poll on | cores: circuit, poll off | drawn/s: poll on / off | drawn/s: levels changing | drawn/s: pointer moving | dragging a part: drawn/s, frames/s, longest, drawing per frame drawn | panning: the same | zooming: the same |',
);
console.log('|---|---|---|---|---|---|---|---|---|---|');
for (const r of results) {
  const gesture = (g) => `${g.drawn.toFixed(1)}, ${g.fps.toFixed(1)}, ${ms(g.longest)}, ${g.drawing.toFixed(1)} ms`;
  console.log(
    `| ${r.label} | ${r.coresEmpty.toFixed(2)} | ${r.coresPollOn.toFixed(2)} | ${r.coresPollOff.toFixed(2)} | ${r.drawnOn.toFixed(1)} / ${r.drawnOff.toFixed(1)} | ` +
      `${r.drawnFlipping.toFixed(1)} | ${r.drawnMoving.toFixed(1)} | ${r.gestures.map(gesture).join(' | ')} |`,
  );
}
