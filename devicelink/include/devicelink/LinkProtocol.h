#pragma once

#include <string_view>

namespace zintorel::devicelink {

// Board messages, after the blanks at both ends are removed. Metadata: the prefix, a key, ":", a value.
inline constexpr std::string_view MetadataPrefix = "META ";

// Pin readings: the prefix, the pin in decimal, ":", a reading text. A board reports pin 13 high as
// "READING 13:HIGH".
inline constexpr std::string_view ReadingPrefix = "READING ";
static_assert(ReadingPrefix.size() == 8);

// The largest board message that is read; a board that sends a larger one has its connection closed.
inline constexpr std::size_t MaxMessageBytes = 64 * 1024;

} // namespace zintorel::devicelink
