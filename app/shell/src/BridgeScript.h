#pragma once

// The page's call function, injected into the program's page before any of its own scripts run. The calls
// made in one turn of the page's event loop go to the native message handler as one message, a line per
// call (shell/PageCall.h); its answer holds each call's result or error, in the calls' order, or a ticket
// for a call that may wait, whose answer comes through a message of its own. Each promise resolves with its
// call's result or rejects with its error's text. A time-out, when given, rejects the promise once it
// passes; the call itself runs to its end regardless.

namespace zintorel::shell {

inline constexpr char const* BridgeHandlerName = "zintorel";

inline constexpr char const* BridgeScript = R"js((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.zintorel;
  if (!handler) return;
  // Looked up at each message, as the page's own tests wrap it to watch the calls go by.
  const post = (message) => handler.postMessage(message);
  const { stringify, parse } = JSON;
  const failureText = (failure) => (failure instanceof Error ? failure.message : String(failure));

  // The calls of the current turn, not sent yet: their lines and their promises' settling functions.
  let lines = null;
  let resolvers = null;
  let rejecters = null;

  const waitFor = (ticket, resolve, reject) => {
    post(`wait ${ticket}`).then((answerText) => {
      const [kind, value] = parse(answerText);
      if (kind === 0) resolve(value);
      else reject(value);
    }, (failure) => reject(failureText(failure)));
  };

  const send = () => {
    const message = lines.join('\n');
    const resolve = resolvers;
    const reject = rejecters;
    lines = resolvers = rejecters = null;
    post(message).then((answerText) => {
      const answers = parse(answerText);
      for (let i = 0; i < resolve.length; i++) {
        const kind = answers[2 * i];
        const value = answers[2 * i + 1];
        if (kind === 0) resolve[i](value);
        else if (kind === 2) waitFor(value, resolve[i], reject[i]);
        else reject[i](value);
      }
    }).catch((failure) => {
      const text = failureText(failure);
      for (const settle of reject) settle(text);
    });
  };

  const queue = (index, args) => {
    let line;
    try {
      line = `${stringify(index)}\t${stringify(args) ?? 'null'}`;
    } catch (failure) {
      return Promise.reject(`the call's arguments are no JSON: ${failure.message}`);
    }
    return new Promise((resolve, reject) => {
      if (lines === null) {
        lines = [];
        resolvers = [];
        rejecters = [];
        queueMicrotask(send);
      }
      lines.push(line);
      resolvers.push(resolve);
      rejecters.push(reject);
    });
  };

  const call = (index, args, timeoutMs) => {
    const answered = queue(index, args);
    if (timeoutMs === undefined || timeoutMs === null) return answered;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(`call ${index} timed out after ${timeoutMs} ms`), timeoutMs);
      answered.then(
        (value) => { clearTimeout(timer); resolve(value); },
        (error) => { clearTimeout(timer); reject(error); },
      );
    });
  };
  Object.defineProperty(window, 'ObfuscatedCall', { value: call, writable: false, configurable: false });
})();
)js";

} // namespace zintorel::shell
