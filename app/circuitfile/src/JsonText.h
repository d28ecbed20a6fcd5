#pragma once

// Byte-level helpers shared by the circuit file's encoder and decoder.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zintorel::circuitfile {

// The length of the valid UTF-8 sequence that starts at `text[at]`, or 0 when the byte there does not
// start one (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a truncated
// sequence). Each byte that is not part of a valid sequence stands for one U+FFFD.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// A JSON text made fit for the strict parser, with the meaning that the circuit file gives to what that
// parser refuses: every byte that is not part of valid UTF-8 becomes U+FFFD, and a \u escape of a UTF-16
// surrogate that is not one half of a pair becomes \ufffd.
//
// Numbers are counted in the order they stand, from 0, and two kinds are noted by their ordinals. The
// parser reads "-0" as the integer 0, but a coordinate given so is the negative zero. The parser refuses a
// number too large for a double wherever it stands, but under a key that no field takes it is as good as
// any other; such a number is written "0" in the prepared text, and a field that takes it refuses it.
struct PreparedJsonText {
    std::string text;
    std::vector<std::size_t> negativeZeroNumbers;
    std::vector<std::size_t> overflowingNumbers;
};

PreparedJsonText PrepareJsonText(std::string_view document);

} // namespace zintorel::circuitfile
