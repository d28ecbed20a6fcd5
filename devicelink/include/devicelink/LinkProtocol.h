#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zintorel::devicelink {

// Board messages, after the blanks at both ends are removed. Metadata: the prefix, a key, ":", a value.
inline constexpr std::string_view MetadataPrefix = "META ";

// Pin readings: the prefix, the pin in decimal, ":", a reading text. A board reports pin 13 high as
// "READING 13:HIGH".
inline constexpr std::string_view ReadingPrefix = "READING ";
static_assert(ReadingPrefix.size() == 8);

// The largest board message that is read; a board that sends a larger one has its connection closed.
inline constexpr std::size_t MaxMessageBytes = std::size_t { 64 } * 1024;

// A metadata message's key and value.
struct MetadataEntry {
    std::string_view key;
    std::string_view value;
};

// A pin reading message's pin and reading text.
struct PinReading {
    std::int64_t pin { 0 };
    std::string_view reading;
};

// What one board message announces: a metadata entry, a pin reading, or neither. The texts point into the
// message.
struct LinkMessage {
    std::optional<MetadataEntry> metadata;
    std::optional<PinReading> reading;
};

// The text with the blanks (code 32) at both ends removed; tabs, line feeds and inner blanks stay.
std::string_view TrimBlanks(std::string_view text);

// Reads one board message, after the blanks at both ends are removed. Metadata: the text after the prefix
// up to the first ":" is the key, the text after it up to the second ":" (or the end) the value. Reading:
// the same split after the reading prefix, the first piece a pin. A prefix without a ":" after it, or a
// reading whose pin is no whole number, announces nothing.
LinkMessage ParseLinkMessage(std::string_view payload);

} // namespace zintorel::devicelink
