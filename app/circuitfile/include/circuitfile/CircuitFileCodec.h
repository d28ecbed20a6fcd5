#pragma once

// The circuit file format: one compact JSON object per file. The encoder writes exactly one byte form for
// each record; the decoder reads any JSON document that holds a circuit, in the forms that other writers
// produce (keys in any letter case, unknown keys, nulls, invalid UTF-8).

#include <circuitfile/CircuitFile.h>
#include <circuitfile/LoadedCircuit.h>

#include <zintorel/Result.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace zintorel::circuitfile {

// The kinds of the codec's errors, as `Error::kind`.
namespace ErrorKind {
inline constexpr std::string_view CircuitFileEncodeError = "CircuitFileEncodeError";
inline constexpr std::string_view CircuitFileDecodeError = "CircuitFileDecodeError";
} // namespace ErrorKind

// One JSON object with no blanks, keys in field order, every field written, absent lists as null.
// Fails only when a coordinate is not a finite number, which JSON cannot hold.
Result<std::string> EncodeCircuitFile(CircuitFile const& circuit);

// The same form for the answer to opening a file: keys "Filename" and "Circuit".
Result<std::string> EncodeLoadedCircuit(LoadedCircuit const& loaded);

// Reads one JSON value followed by nothing but white space. A key matches its field exactly, else without
// regard to case; unknown keys are ignored; of a key given twice the later value wins; a missing key leaves
// its field empty and null leaves it as it is; a value of the wrong kind fails the whole document. A
// top-level null gives an empty circuit. Bytes that are not valid UTF-8 inside a text read as U+FFFD, and
// so does a \u escape of half a surrogate pair. "-0" reads as the negative zero. A UTF-8 byte order mark
// before the value is skipped. A number beyond the range of a double fails only where a field takes it.
Result<CircuitFile> DecodeCircuitFile(std::string_view document);

// The same rules for element `position` (from 0) of a JSON array text, such as the argument list of a page
// call; the other elements are only checked to be JSON. Fails when the array has no such element.
Result<CircuitFile> DecodeCircuitFileElement(std::string_view arrayDocument, std::size_t position);

} // namespace zintorel::circuitfile
