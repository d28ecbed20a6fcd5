// Circuits that never settle, through the page's call function: a flip that starts an oscillation returns,
// the calls after it are answered, and the program's memory comes back; a long chain still settles.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, test } from 'node:test';

import { METHOD, startSession } from '../harness/index.mjs';

const MiB = 1024 * 1024;

let session;
before(async () => {
  session = await startSession();
  await session.driver.manage().setTimeouts({ script: 120000 });
});
after(async () => {
  await session?.stop();
});

// The program's own resident memory, from /proc: its anonymous pages, without the memory that the web
// engine shares between its processes.
function residentBytes() {
  const status = fs.readFileSync(`/proc/${session.programPid}/status`, 'utf8');
  return Number(/^RssAnon:\s+(\d+) kB/m.exec(status)[1]) * 1024;
}

// Calls made in the page one after the other, each timed there: [{ ok, value, ms }].
async function timedCalls(calls) {
  return session.driver.executeAsyncScript(
    `const [calls, done] = arguments;
     (async () => {
       const answers = [];
       for (const [index, args] of calls) {
         const start = performance.now();
         try {
           const value = await window.ObfuscatedCall(index, args);
           answers.push({ ok: true, value: value === undefined ? null : value, ms: performance.now() - start });
         } catch (error) {
           answers.push({ ok: false, error: String(error), ms: performance.now() - start });
         }
       }
       return answers;
     })().then(done);`,
    calls,
  );
}

// Calls made in the page in batches of calls issued together, each batch's answers awaited before the
// next; the values in order, or the first failure's text thrown.
async function callsTogether(calls, batch = 4000) {
  const values = [];
  for (let start = 0; start < calls.length; start += batch) {
    const answer = await session.driver.executeAsyncScript(
      `const [calls, done] = arguments;
       Promise.all(calls.map(([index, args]) => window.ObfuscatedCall(index, args)))
         .then((values) => done({ ok: true, values }), (error) => done({ ok: false, error: String(error) }));`,
      calls.slice(start, start + batch),
    );
    if (!answer.ok) throw new Error(answer.error);
    values.push(...answer.values);
  }
  return values;
}

const call = (method, ...args) => [METHOD[method], args];

// A switch into input 0 of a NAND whose output wire feeds its own input 1, and a lamp on that wire,
// attached after or before the feedback.
async function buildNandLoop(lampFirst) {
  const [source, input, gate, loop, lamp] = await callsTogether([
    call('CreateSource'),
    call('CreateNode'),
    call('CreateGate', 'NAND'),
    call('CreateNode'),
    call('CreateOutput'),
  ]);
  const feedback = call('AttachNodeToInput', loop, gate, 1);
  const lampInput = call('AttachNodeToInput', loop, lamp, 0);
  // One after the other: the order of the two inputs on the loop's wire matters.
  const answers = await timedCalls([
    call('SetSourceState', source, 'LOW'),
    call('AttachNodeToOutput', input, source),
    call('AttachNodeToInput', input, gate, 0),
    call('AttachNodeToOutput', loop, gate),
    ...(lampFirst ? [lampInput, feedback] : [feedback, lampInput]),
  ]);
  for (const answer of answers) assert.equal(answer.ok, true, answer.error);
  return { source, loop, lamp };
}

// The switch to HIGH with reads right after, each call timed, then back to LOW: the answers of the flip
// and the node's level once the switch is LOW again.
async function flipAndBack(source, node, lamp) {
  const answers = await timedCalls([
    call('SetSourceState', source, 'HIGH'),
    call('ReadNodeState', node),
    call('ReadOutputState', lamp),
    call('ReadSourceState', source),
  ]);
  await callsTogether([call('SetSourceState', source, 'LOW')]);
  const [settled] = await callsTogether([call('ReadNodeState', node)]);
  return { answers, settled };
}

// A switch into a NOT gate with a lamp, flipped as the tests below flip their loops.
async function warmUpCallPath() {
  const [source, input, gate, output, lamp] = await callsTogether([
    call('CreateSource'),
    call('CreateNode'),
    call('CreateGate', 'NOT'),
    call('CreateNode'),
    call('CreateOutput'),
  ]);
  await timedCalls([
    call('SetSourceState', source, 'LOW'),
    call('AttachNodeToOutput', input, source),
    call('AttachNodeToInput', input, gate, 0),
    call('AttachNodeToOutput', output, gate),
    call('AttachNodeToInput', output, lamp, 0),
  ]);
  for (let flip = 0; flip < 6; ++flip) await flipAndBack(source, output, lamp);
}

for (const lampFirst of [false, true]) {
  test(
    `a NAND fed back to itself, lamp ${lampFirst ? 'before' : 'after'} the feedback: each flip to HIGH returns, the next calls answer, memory comes back`,
    { timeout: 60000 },
    async (t) => {
      const { source, loop, lamp } = await buildNandLoop(lampFirst);
      assert.deepEqual(await callsTogether([call('ReadNodeState', loop), call('ReadOutputState', lamp)]), ['HIGH', 'HIGH']);

      // The same calls once over a circuit that settles, so that what the call path itself takes the first
      // time (threads, their allocator arenas) is in the figure before, and only what the oscillation
      // keeps counts.
      await warmUpCallPath();
      const residentBefore = residentBytes();
      const flips = [];
      const reads = [];
      for (let flip = 0; flip < 6; ++flip) {
        const { answers, settled } = await flipAndBack(source, loop, lamp);
        for (const answer of answers) assert.equal(answer.ok, true, answer.error);
        assert.equal(answers[3].value, 'HIGH');
        for (const answer of answers.slice(1, 3)) assert.ok(['LOW', 'HIGH'].includes(answer.value), answer.value);
        flips.push(answers[0].ms);
        reads.push(Math.max(...answers.slice(1).map((answer) => answer.ms)));
        // The switch LOW settles the loop HIGH again.
        assert.equal(settled, 'HIGH');
      }
      const growth = residentBytes() - residentBefore;
      t.diagnostic(
        `flips to HIGH: ${flips.map((ms) => ms.toFixed(1)).join(', ')} ms; slowest read after them ${Math.max(...reads).toFixed(1)} ms; ` +
          `memory after six flips ${(growth / MiB).toFixed(1)} MiB above before`,
      );
      assert.ok(growth <= 8 * MiB, `memory grew by ${(growth / MiB).toFixed(1)} MiB`);
    },
  );
}

test('a chain of 200,000 NOT gates built through calls settles, flip after flip', { timeout: 60000 }, async (t) => {
  const gates = 200000;
  const [source, first] = await callsTogether([call('CreateSource'), call('CreateNode')]);
  const created = await callsTogether(Array.from({ length: 2 * gates }, (_, k) => (k % 2 === 0 ? call('CreateGate', 'NOT') : call('CreateNode'))));
  const lamp = (await callsTogether([call('CreateOutput')]))[0];
  const attaches = [call('SetSourceState', source, 'LOW'), call('AttachNodeToOutput', first, source)];
  let node = first;
  for (let k = 0; k < gates; ++k) {
    const [gate, next] = [created[2 * k], created[2 * k + 1]];
    attaches.push(call('AttachNodeToInput', node, gate, 0), call('AttachNodeToOutput', next, gate));
    node = next;
  }
  attaches.push(call('AttachNodeToInput', node, lamp, 0));
  await callsTogether(attaches);
  assert.equal((await callsTogether([call('ReadOutputState', lamp)]))[0], 'LOW', 'an even number of inverters');

  const flips = [];
  for (const level of ['HIGH', 'LOW', 'HIGH']) {
    const answers = await timedCalls([call('SetSourceState', source, level), call('ReadOutputState', lamp)]);
    assert.equal(answers[0].ok, true, answers[0].error);
    assert.equal(answers[1].value, level);
    flips.push(answers[0].ms);
  }
  t.diagnostic(`flips of the chain: ${flips.map((ms) => ms.toFixed(1)).join(', ')} ms`);
});
