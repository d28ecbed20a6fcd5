// Round trips through the real call bridge, measured in the page from issue to answer:
// - a burst: N ReadNodeState calls issued at once, timed until the last answer (the median of five);
// - one call at a time: N CreateNode calls, each issued once the last has answered;
// - a page-like level poll: every 100 ms one ReadNodeState call for each of N nodes, for a few seconds;
//   it reports the calls answered within the poll's time of those offered, and the median and 99th
//   percentile latency of all calls (those left over are waited for afterwards).
// Each run also reports the CPU time per call of the program and of its web process.
//
// BRIDGE_PROGRAMS="before=/path/a,after=/path/b" measures several programs in one run, alternating them
// round by round, and ends with the medians; without it the program is ZINTOREL_PROGRAM's.
// BRIDGE_ROUNDS (3), BRIDGE_BURST (10000), BRIDGE_SEQUENTIAL (2000), BRIDGE_POLLS ("2500,5000,20000") and BRIDGE_POLL_SECONDS (3)
// choose the work.

import fs from 'node:fs';

import { METHOD, childPids, median, programList, programPath, startSession } from '../harness/index.mjs';

const ROUNDS = Number(process.env.BRIDGE_ROUNDS ?? 3);
const BURST = Number(process.env.BRIDGE_BURST ?? 10000);
const BURST_REPEATS = 5;
const SEQUENTIAL = Number(process.env.BRIDGE_SEQUENTIAL ?? 2000);
const POLLS = (process.env.BRIDGE_POLLS ?? '2500,5000,20000')
  .split(',')
  .map(Number)
  .filter((n) => n > 0);
const POLL_SECONDS = Number(process.env.BRIDGE_POLL_SECONDS ?? 3);
const PROGRAMS = programList(process.env.BRIDGE_PROGRAMS ?? `program=${programPath()}`);

// The kernel's clock ticks per second, in which /proc reports CPU time.
const TICKS_PER_SECOND = 100;

// CPU seconds (user and system) that a process has used so far.
function cpuSeconds(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND;
  } catch {
    return 0;
  }
}

function descendants(pid) {
  return childPids(pid).flatMap((child) => [child, ...descendants(child)]);
}

function webProcesses(programPid) {
  return descendants(programPid).filter((pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces');
    } catch {
      return false;
    }
  });
}

// Runs the page's work and the CPU time that the program and its web process spend meanwhile, per call.
async function measured(session, calls, run) {
  const web = webProcesses(session.programPid);
  const before = { program: cpuSeconds(session.programPid), web: web.reduce((sum, pid) => sum + cpuSeconds(pid), 0) };
  const result = await run();
  const programCpu = cpuSeconds(session.programPid) - before.program;
  const webCpu = web.reduce((sum, pid) => sum + cpuSeconds(pid), 0) - before.web;
  return { ...result, programUs: (programCpu / calls) * 1e6, webUs: (webCpu / calls) * 1e6 };
}

const BURST_SCRIPT = `const [index, node, count, done] = arguments;
  const latencies = new Float64Array(count);
  const start = performance.now();
  const calls = [];
  for (let i = 0; i < count; i++) {
    const issued = performance.now();
    calls.push(window.ObfuscatedCall(index, [node]).then((level) => {
      latencies[i] = performance.now() - issued;
      return level;
    }));
  }
  Promise.all(calls).then((levels) => {
    const elapsed = performance.now() - start;
    const sorted = Array.from(latencies).sort((a, b) => a - b);
    done({ elapsed, median: sorted[Math.floor(count / 2)], p99: sorted[Math.floor(count * 0.99)],
           wrong: levels.filter((level) => level !== 'UNKNOWN').length });
  }, (error) => done({ error: String(error) }));`;

const SEQUENTIAL_SCRIPT = `const [index, count, done] = arguments;
  (async () => {
    const start = performance.now();
    for (let i = 0; i < count; i++) await window.ObfuscatedCall(index, []);
    return performance.now() - start;
  })().then(done, (error) => done({ error: String(error) }));`;

// The page's level poll: a timer every 100 ms that reads every node, whether or not the last reads answered.
const POLL_SCRIPT = `const [index, nodes, seconds, done] = arguments;
  const latencies = [];
  let offered = 0;
  let answeredInTime = 0;
  let ended = false;
  let wrong = 0;
  const pending = [];
  const tick = () => {
    for (const node of nodes) {
      const issued = performance.now();
      offered++;
      pending.push(window.ObfuscatedCall(index, [node]).then((level) => {
        latencies.push(performance.now() - issued);
        if (!ended) answeredInTime++;
        if (level !== 'UNKNOWN') wrong++;
      }));
    }
  };
  // Ticks at 0, 100, 200 ms and so on: the calls offered are those of every tick that the poll's time holds,
  // whether or not the page found the time to issue them.
  const ticks = seconds * 10;
  let ticked = 1;
  tick();
  const timer = setInterval(() => { if (ticked++ < ticks) tick(); }, 100);
  setTimeout(() => {
    clearInterval(timer);
    ended = true;
    const carried = answeredInTime;
    // Whatever is left over still counts for the latencies, within a bound.
    Promise.race([Promise.all(pending), new Promise((resolve) => setTimeout(resolve, 30000))]).then(() => {
      const sorted = latencies.sort((a, b) => a - b);
      const at = (q) => sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))] : NaN;
      done({ offered: nodes.length * ticks, issued: offered, carried, answered: sorted.length, median: at(0.5), p99: at(0.99), wrong });
    });
  }, seconds * 1000);`;

async function measureProgram(program) {
  process.env.ZINTOREL_PROGRAM = program.path;
  const session = await startSession();
  const figures = {};
  try {
    await session.driver.manage().setTimeouts({ script: 120000 });
    const largest = Math.max(1, ...POLLS);
    const nodes = await session.driver.executeAsyncScript(
      `const [index, count, done] = arguments;
       Promise.all(Array.from({ length: count }, () => window.ObfuscatedCall(index, []))).then(done, (error) => done(String(error)));`,
      METHOD.CreateNode,
      largest,
    );
    if (!Array.isArray(nodes)) throw new Error(`the nodes were not made: ${nodes}`);

    const sequential = await measured(session, SEQUENTIAL, async () => {
      const elapsed = await session.driver.executeAsyncScript(SEQUENTIAL_SCRIPT, METHOD.CreateNode, SEQUENTIAL);
      if (elapsed.error) throw new Error(elapsed.error);
      return { elapsed };
    });
    figures.sequential = sequential;
    console.log(
      `  ${program.label}: ${SEQUENTIAL} calls one at a time: ${sequential.elapsed.toFixed(1)} ms, ${((sequential.elapsed / SEQUENTIAL) * 1000).toFixed(0)} µs per call; ` +
        `CPU per call ${sequential.programUs.toFixed(1)} µs program, ${sequential.webUs.toFixed(1)} µs web`,
    );

    // A few bursts one after another: the median burst, and the CPU time of them all (which /proc counts
    // in hundredths of a second).
    const burst = await measured(session, BURST * BURST_REPEATS, async () => {
      const bursts = [];
      for (let i = 0; i < BURST_REPEATS; i++) {
        const one = await session.driver.executeAsyncScript(BURST_SCRIPT, METHOD.ReadNodeState, nodes[0], BURST);
        if (one.error) throw new Error(one.error);
        if (one.wrong) throw new Error(`${one.wrong} calls answered another level`);
        bursts.push(one);
      }
      return bursts.sort((a, b) => a.elapsed - b.elapsed)[Math.floor(bursts.length / 2)];
    });
    figures.burst = burst;
    console.log(
      `  ${program.label}: burst of ${BURST} (median of ${BURST_REPEATS}): all answered in ${burst.elapsed.toFixed(1)} ms (${Math.round((BURST / burst.elapsed) * 1000)} calls/s), ` +
        `median ${burst.median.toFixed(1)} ms, p99 ${burst.p99.toFixed(1)} ms; CPU per call ${burst.programUs.toFixed(1)} µs program, ${burst.webUs.toFixed(1)} µs web`,
    );

    for (const count of POLLS) {
      const offered = count * POLL_SECONDS * 10;
      const poll = await measured(session, offered, () =>
        session.driver.executeAsyncScript(POLL_SCRIPT, METHOD.ReadNodeState, nodes.slice(0, count), POLL_SECONDS),
      );
      if (poll.wrong) throw new Error(`${poll.wrong} calls answered another level`);
      figures[`poll${count}`] = poll;
      console.log(
        `  ${program.label}: poll of ${count} every 100 ms: ${poll.carried} of ${poll.offered} carried (${((poll.carried / poll.offered) * 100).toFixed(1)} %), ` +
          `median ${poll.median.toFixed(1)} ms, p99 ${poll.p99.toFixed(1)} ms` +
          (poll.issued < poll.offered ? `, ${poll.offered - poll.issued} never issued` : '') +
          (poll.answered < poll.issued ? `, ${poll.issued - poll.answered} never answered` : '') +
          `; CPU per call ${poll.programUs.toFixed(1)} µs program, ${poll.webUs.toFixed(1)} µs web`,
      );
    }
  } finally {
    await session.stop();
  }
  return figures;
}

const results = Object.fromEntries(PROGRAMS.map((program) => [program.label, []]));
for (let round = 1; round <= ROUNDS; round++) {
  console.log(`bridge round ${round}`);
  for (const program of PROGRAMS) results[program.label].push(await measureProgram(program));
}

console.log(`medians of ${ROUNDS} rounds`);
const row = (pick) => PROGRAMS.map((program) => `${program.label} ${pick(results[program.label])}`).join(' | ');
console.log(`  burst of ${BURST}, all answered (ms): ${row((rounds) => median(rounds.map((r) => r.burst.elapsed)).toFixed(1))}`);
console.log(
  `  burst CPU per call, program/web (µs): ${row((rounds) => `${median(rounds.map((r) => r.burst.programUs)).toFixed(1)}/${median(rounds.map((r) => r.burst.webUs)).toFixed(1)}`)}`,
);
console.log(
  `  ${SEQUENTIAL} calls one at a time, µs per call: ${row((rounds) => ((median(rounds.map((r) => r.sequential.elapsed)) / SEQUENTIAL) * 1000).toFixed(0))}`,
);
for (const count of POLLS) {
  const key = `poll${count}`;
  console.log(`  poll of ${count}, carried (%): ${row((rounds) => median(rounds.map((r) => (r[key].carried / r[key].offered) * 100)).toFixed(1))}`);
  console.log(
    `  poll of ${count}, median/p99 latency (ms): ${row((rounds) => `${median(rounds.map((r) => r[key].median)).toFixed(1)}/${median(rounds.map((r) => r[key].p99)).toFixed(1)}`)}`,
  );
  console.log(
    `  poll of ${count}, CPU per call, program/web (µs): ${row((rounds) => `${median(rounds.map((r) => r[key].programUs)).toFixed(1)}/${median(rounds.map((r) => r[key].webUs)).toFixed(1)}`)}`,
  );
}
