// Round trips through the real call bridge: the page issues N ReadNodeState calls at once, as its 100 ms
// level poll does, and measures each call from issue to answer. Prints calls per second and the median and
// 99th-percentile latency, for a few rounds.

import { METHOD, startSession } from '../harness/index.mjs';

const CALLS = Number(process.env.BRIDGE_CALLS ?? 10000);
const ROUNDS = Number(process.env.BRIDGE_ROUNDS ?? 5);

const session = await startSession();
try {
  const node = await session.callValue(METHOD.CreateNode, []);
  await session.driver.manage().setTimeouts({ script: 120000 });
  for (let round = 1; round <= ROUNDS; round++) {
    const result = await session.driver.executeAsyncScript(
      `const [index, node, count, done] = arguments;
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
       const issuing = performance.now() - start;
       Promise.all(calls).then((levels) => {
         const elapsed = performance.now() - start;
         const sorted = Array.from(latencies).sort((a, b) => a - b);
         done({ elapsed, issuing, median: sorted[Math.floor(count / 2)], p99: sorted[Math.floor(count * 0.99)],
                wrong: levels.filter((level) => level !== 'UNKNOWN').length });
       }, (error) => done({ error: String(error) }));`,
      METHOD.ReadNodeState,
      node,
      CALLS,
    );
    if (result.error) throw new Error(result.error);
    if (result.wrong) throw new Error(`${result.wrong} calls answered another level`);
    const perSecond = Math.round((CALLS / result.elapsed) * 1000);
    console.log(
      `bridge round ${round}: ${CALLS} ReadNodeState calls issued at once: ${perSecond} calls/s, ` +
        `issued in ${result.issuing.toFixed(1)} ms, all answered in ${result.elapsed.toFixed(1)} ms, median ${result.median.toFixed(1)} ms, p99 ${result.p99.toFixed(1)} ms`,
    );
  }
} finally {
  await session.stop();
}
