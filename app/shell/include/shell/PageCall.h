#pragma once

// The message that the page's call function sends for one call, and the answer it gets back. The page sends
// the JSON text {"index": <method index>, "args": <argument array>}; the answer is {"result": <JSON>} for a
// call that succeeded and {"error": <text>} for one that failed.

#include <zintorel/Result.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace zintorel::shell {

struct PageCall {
    std::int64_t index { 0 };
    std::string argumentsJson; // the argument array as JSON text; "null" when the page sent none
};

// The call that a message names; an error when the message is no JSON object or its index is no integer.
Result<PageCall> DecodePageCall(std::string_view message);

// The answer for a method's result: its JSON text (empty: none, sent as null) or its error's message.
std::string EncodeCallAnswer(Result<std::string> const& result);

} // namespace zintorel::shell
