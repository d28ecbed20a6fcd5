/*
 * Translates between the page's text messages and the bridge's calls. A message is split into
 * lines, each decoded to an index and raw argument text, and results are written as pairs of a
 * flag and a JSON value. Malformed input gives an error or no value.
 */
#include <shell/PageCall.h>
#include <shell/ShellErrors.h>

#include <nlohmann/json.hpp>

#include <charconv>

namespace zintorel::shell {

namespace {

Error BadCall(std::string message)
{
    return Error { std::string(ErrorKind::BadCall), std::move(message) };
}

// An integer as JSON writes it: -?(0|[1-9][0-9]*), within 64 bits.
std::optional<std::int64_t> JsonInteger(std::string_view text)
{
    // The sign is set aside only for the leading-zero test: "-0" passes, "-07" does not.
    // from_chars then rejects trailing text and overflow.
    auto digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0'))
        return std::nullopt;
    std::int64_t value = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

// The views point into `message`, which must outlive them. "a\n" gives "a" and an empty line; an
// empty message gives one empty line.
std::vector<std::string_view> SplitCallLines(std::string_view message)
{
    std::vector<std::string_view> lines;
    for (;;) {
        auto end = message.find('\n');
        lines.push_back(message.substr(0, end));
        if (end == std::string_view::npos)
            return lines;
        message.remove_prefix(end + 1);
    }
}

Result<PageCall> DecodePageCall(std::string_view line)
{
    auto tab = line.find('\t');
    if (tab == std::string_view::npos)
        return BadCall("the call has no argument text");
    auto index = JsonInteger(line.substr(0, tab));
    if (!index)
        return BadCall("the call's index is no integer");
    // "3\t[1]" gives index 3 and arguments "[1]", which are not parsed here.
    return PageCall { .index = *index, .argumentsJson = line.substr(tab + 1) };
}

std::optional<std::uint64_t> DecodeWaitMessage(std::string_view message)
{
    constexpr std::string_view prefix = "wait ";
    if (!message.starts_with(prefix))
        return std::nullopt;
    auto digits = message.substr(prefix.size());
    // Being unsigned, the ticket admits no minus sign.
    std::uint64_t ticket = 0;
    auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), ticket);
    if (digits.empty() || failure != std::errc {} || end != digits.data() + digits.size())
        return std::nullopt;
    return ticket;
}

void AppendCallAnswer(std::string& answers, Result<std::string> const& result)
{
    if (result.HasError()) {
        nlohmann::json text = result.GetError().message;
        answers += "1,";
        // Invalid UTF-8 in the message is replaced, where dump would otherwise throw.
        answers += text.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    auto const& value = result.Value();
    answers += "0,";
    // The value is inserted unquoted, so it must already be JSON; an empty one becomes "0,null".
    answers += value.empty() ? std::string_view("null") : std::string_view(value);
}

std::string EncodeWaitAnswer(Result<std::string> const& result)
{
    std::string answer = "[";
    AppendCallAnswer(answer, result);
    answer += ']';
    return answer;
}

} // namespace zintorel::shell
