#include "JsonText.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace zintorel::circuitfile {

namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return byte >= low && byte <= high;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The UTF-16 code unit of the escape "\uXXXX" at `text[at]`, or -1 when there is no complete one there.
long EscapedCodeUnit(std::string_view text, std::size_t at)
{
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    long unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        char const c = text[i];
        if (!IsHexDigit(c))
            return -1;
        int const digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool IsHighSurrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool IsNumberByte(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `token` is a JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view token)
{
    std::size_t i = 0;
    auto const digits = [&] {
        std::size_t const start = i;
        while (i < token.size() && IsDigit(token[i]))
            ++i;
        return i > start;
    };
    if (i < token.size() && token[i] == '-')
        ++i;
    if (i < token.size() && token[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == token.size();
}

// Whether a JSON number lies beyond the largest double (rather than below the smallest one, which reads
// as zero).
bool Overflows(std::string_view token)
{
    double value = 0;
    if (std::from_chars(token.data(), token.data() + token.size(), value).ec != std::errc::result_out_of_range)
        return false;
    // The decimal exponent of the first digit that is not zero tells the two apart.
    std::size_t const exponentAt = std::min(token.find_first_of("eE"), token.size());
    std::string_view const mantissa = token.substr(0, exponentAt);
    std::size_t const point = std::min(mantissa.find('.'), mantissa.size());
    std::size_t const first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return false;
    long long exponent = first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
    if (exponentAt < token.size()) {
        std::string_view digits = token.substr(exponentAt + 1);
        bool const negative = digits.front() == '-';
        if (digits.front() == '-' || digits.front() == '+')
            digits.remove_prefix(1);
        long long stated = 0;
        for (char const c : digits)
            stated = std::min(stated * 10 + (c - '0'), 1'000'000'000LL);
        exponent += negative ? -stated : stated;
    }
    return exponent > 0;
}

// The steps of PrepareJsonText. Each copies the piece of `document` that starts at `at` into the prepared
// text and returns the index after it.

// A byte of 0x80 or above: its UTF-8 sequence, or U+FFFD in place of a malformed byte.
std::size_t CopyUtf8Sequence(std::string_view document, std::size_t at, std::string& out)
{
    std::size_t const length = Utf8SequenceLength(document, at);
    if (length == 0) {
        out += ReplacementCharacter;
        return at + 1;
    }
    out.append(document.substr(at, length));
    return at + length;
}

// An escape inside a text. A lone surrogate becomes "\ufffd"; a pair stays as it is.
std::size_t CopyEscape(std::string_view document, std::size_t at, std::string& out)
{
    long const unit = EscapedCodeUnit(document, at);
    if (IsHighSurrogate(unit) && IsLowSurrogate(EscapedCodeUnit(document, at + 6))) {
        out.append(document.substr(at, 12));
        return at + 12;
    }
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
        out += "\\ufffd";
        return at + 6;
    }
    // Any other escape is copied as it stands; its second byte is never taken as the end of the text. A
    // malformed one is left for the parser to refuse.
    out += document[at];
    if (at + 1 < document.size() && static_cast<unsigned char>(document[at + 1]) < 0x80) {
        out += document[at + 1];
        return at + 2;
    }
    return at + 1;
}

// A number outside the texts, the `numberIndex`th of the document: one beyond the largest double becomes 0
// and is listed, as is a negative zero.
std::size_t CopyNumber(std::string_view document, std::size_t at, std::size_t numberIndex, PreparedJsonText& prepared)
{
    std::size_t end = at + 1;
    while (end < document.size() && IsNumberByte(document[end]))
        ++end;
    std::string_view const token = document.substr(at, end - at);
    if (token == "-0")
        prepared.negativeZeroNumbers.push_back(numberIndex);
    if (IsJsonNumber(token) && Overflows(token)) {
        prepared.overflowingNumbers.push_back(numberIndex);
        prepared.text += '0';
    } else {
        prepared.text.append(token);
    }
    return end;
}

} // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at)
{
    auto const byte = [&](std::size_t i) -> unsigned char { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0; };
    if (at >= text.size())
        return 0;
    unsigned char const lead = byte(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return IsContinuation(byte(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        unsigned char const low = lead == 0xE0 ? 0xA0 : 0x80;
        unsigned char const high = lead == 0xED ? 0x9F : 0xBF;
        return IsContinuation(byte(1), low, high) && IsContinuation(byte(2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        unsigned char const low = lead == 0xF0 ? 0x90 : 0x80;
        unsigned char const high = lead == 0xF4 ? 0x8F : 0xBF;
        return IsContinuation(byte(1), low, high) && IsContinuation(byte(2)) && IsContinuation(byte(3)) ? 4 : 0;
    }
    return 0;
}

PreparedJsonText PrepareJsonText(std::string_view document)
{
    PreparedJsonText prepared;
    std::string& out = prepared.text;
    out.reserve(document.size());
    std::size_t numberCount = 0;
    bool inText = false;
    std::size_t i = 0;
    while (i < document.size()) {
        char const c = document[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            i = CopyUtf8Sequence(document, i, out);
        } else if (inText && c == '\\') {
            i = CopyEscape(document, i, out);
        } else if (!inText && (c == '-' || IsDigit(c))) {
            i = CopyNumber(document, i, numberCount++, prepared);
        } else {
            if (c == '"')
                inText = !inText;
            out += c;
            ++i;
        }
    }
    return prepared;
}

} // namespace zintorel::circuitfile
