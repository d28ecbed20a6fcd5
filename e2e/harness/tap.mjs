// A watcher of the page's calls, for scripts run in the page. The call function cannot be replaced, so the
// watcher sits beneath it, on the native message handler, and reads the bridge's messages: a line per call
// (index, tab, arguments) and an answer of two elements per call, where a call that may wait answers under
// a ticket through a "wait" message of its own.
//
// `TAP_CALLS` defines `tapCalls({ call(index, args), answer(index, args, ok, value) })`, which returns the
// function that takes the watcher off again.
export const TAP_CALLS = `const tapCalls = (observer) => {
  const handler = window.webkit.messageHandlers.zintorel;
  const original = handler.postMessage;
  const tickets = new Map();
  const parsed = (text) => { try { return JSON.parse(text); } catch { return undefined; } };
  handler.postMessage = function (message) {
    const answered = original.call(this, message);
    if (message.startsWith('wait ')) {
      const ticket = Number(message.slice(5));
      const call = tickets.get(ticket);
      tickets.delete(ticket);
      if (call) answered.then((text) => { const [kind, value] = JSON.parse(text); observer.answer?.(call.index, call.args, kind === 0, value); }, () => {});
      return answered;
    }
    const calls = message.split('\\n').map((line) => {
      const tab = line.indexOf('\\t');
      return { index: parsed(line.slice(0, tab)), args: parsed(line.slice(tab + 1)) };
    });
    for (const call of calls) observer.call?.(call.index, call.args);
    answered.then((text) => {
      const answers = JSON.parse(text);
      calls.forEach((call, i) => {
        const [kind, value] = [answers[2 * i], answers[2 * i + 1]];
        if (kind === 2) tickets.set(value, call);
        else observer.answer?.(call.index, call.args, kind === 0, value);
      });
    }, () => {});
    return answered;
  };
  return () => { handler.postMessage = original; };
};
`;
