#pragma once

// The messages that the page's call function sends, and the answers it gets back.
//
// The calls that the page makes in one turn of its event loop travel as one message, a line per call ("\n"
// between lines): the call index as JSON text, a tab, and the argument array as JSON text. JSON text as the
// page writes it holds no raw tab or line feed, so the message splits into calls without being parsed; each
// call's argument text goes to the bound object as it came, which parses it once.
//
// The answer to such a message is one JSON array with two elements per call, in the calls' order: 0 and the
// result, 1 and the error's text, or 2 and a ticket for a call that may wait and answers later. For each
// ticket the page sends the message "wait <ticket>", whose answer is [0, result] or [1, error text] once the
// call has returned.

#include <zintorel/Result.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zintorel::shell {

struct PageCall {
    std::int64_t index { 0 };
    std::string_view argumentsJson; // the argument array's JSON text, as the page wrote it
};

// The lines of a message of calls.
std::vector<std::string_view> SplitCallLines(std::string_view message);

// The call of one line; an error when its index is no integer in JSON's own notation or it has no tab.
Result<PageCall> DecodePageCall(std::string_view line);

// The ticket that a "wait" message names; nothing when the message is no such message.
std::optional<std::uint64_t> DecodeWaitMessage(std::string_view message);

// Appends one call's two answer elements (without separators): its result's JSON text (empty: none, sent as
// null) or its error's text.
void AppendCallAnswer(std::string& answers, Result<std::string> const& result);

// The answer to a "wait" message: [0, result] or [1, error text].
std::string EncodeWaitAnswer(Result<std::string> const& result);

} // namespace zintorel::shell
