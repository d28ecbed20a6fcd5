#pragma once

// Byte-level helpers shared by the circuit file's encoder and decoder.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zintorel::app {

// The length of the valid UTF-8 sequence that starts at `text[at]`, or 0 when the byte there does not
// start one (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a truncated
// sequence). Each byte that is not part of a valid sequence stands for one U+FFFD.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// A JSON text made fit for the strict parser, with the meaning that the circuit file gives to what that
// parser refuses: every byte that is not part of valid UTF-8 becomes U+FFFD, and a \u escape of a UTF-16
// surrogate that is not one half of a pair becomes \ufffd. The parser also reads "-0" as the integer 0, so
// the ordinals (from 0, counting every number in the text in order) of the numbers written "-0" are kept:
// a coordinate given so is the negative zero.
struct PreparedJsonText {
    std::string text;
    std::vector<std::size_t> negativeZeroNumbers;
};

PreparedJsonText PrepareJsonText(std::string_view document);

} // namespace zintorel::app
