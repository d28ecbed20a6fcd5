#include <devicelink/LinkProtocol.h>

#include <algorithm>
#include <charconv>

namespace zintorel::devicelink {

namespace {

// The text before the first ":" and the text between it and the second ":" (or the end); nothing when the
// text holds no ":".
struct Pair {
    std::string_view first;
    std::string_view second;
};

std::optional<Pair> SplitAtColons(std::string_view rest)
{
    auto colon = rest.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    auto second = rest.substr(colon + 1);
    return Pair { rest.substr(0, colon), second.substr(0, second.find(':')) };
}

// A whole decimal number within the signed 64-bit range: digits only, with at most one leading sign.
std::optional<std::int64_t> ParsePin(std::string_view text)
{
    auto digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // A minus stays in the parsed text so that the most negative value fits.
    auto parsed = text.front() == '-' ? text : digits;
    std::int64_t pin = 0;
    auto [end, ec] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), pin);
    if (ec != std::errc {} || end != parsed.data() + parsed.size())
        return std::nullopt;
    return pin;
}

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

LinkMessage ParseLinkMessage(std::string_view payload)
{
    auto text = TrimBlanks(payload);
    LinkMessage message;
    // Both tests are made on every message.
    if (text.starts_with(MetadataPrefix)) {
        if (auto pair = SplitAtColons(text.substr(MetadataPrefix.size())))
            message.metadata = MetadataEntry { pair->first, pair->second };
    }
    if (text.starts_with(ReadingPrefix)) {
        if (auto pair = SplitAtColons(text.substr(ReadingPrefix.size()))) {
            if (auto pin = ParsePin(pair->first))
                message.reading = PinReading { *pin, pair->second };
        }
    }
    return message;
}

} // namespace zintorel::devicelink
