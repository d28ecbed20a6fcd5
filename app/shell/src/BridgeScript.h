#pragma once

// The page's call function, injected into the program's page before any of its own scripts run. It sends
// each call to the native message handler, which answers {"result": ...} or {"error": "..."}; the promise
// resolves with the result or rejects with the error's text. A time-out, when given, rejects the promise once
// it passes; the call itself runs to its end regardless.

namespace zintorel::shell {

inline constexpr char const* BridgeHandlerName = "zintorel";

inline constexpr char const* BridgeScript = R"js((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.zintorel;
  if (!handler) return;
  const send = (index, args) => {
    let message;
    try {
      message = JSON.stringify({ index, args });
    } catch (failure) {
      return Promise.reject(`the call's arguments are no JSON: ${failure.message}`);
    }
    return handler.postMessage(message).then((answerText) => {
      const answer = JSON.parse(answerText);
      if (Object.prototype.hasOwnProperty.call(answer, 'error')) throw answer.error;
      return answer.result;
    }, (failure) => {
      throw failure instanceof Error ? failure.message : String(failure);
    });
  };
  const call = (index, args, timeoutMs) => {
    const answered = send(index, args);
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
