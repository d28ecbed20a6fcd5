#pragma once

#include <string_view>

namespace zintorel::app {

// The kinds of the back end's own errors, as `Error::kind`. Callers and tests tell errors apart by these.
namespace ErrorKind {

// Calls that never reach a method: an index that names no bound method, and arguments that do not decode.
inline constexpr std::string_view UnknownCallIndex = "UnknownCallIndex";
inline constexpr std::string_view BadArguments = "BadArguments";

// The file dialogs: a dialog that cannot be shown or failed, and the steps after it.
inline constexpr std::string_view DialogFailed = "DialogFailed";
inline constexpr std::string_view EncodeFailed = "EncodeFailed";
inline constexpr std::string_view WriteFailed = "WriteFailed";
inline constexpr std::string_view ReadFailed = "ReadFailed";
inline constexpr std::string_view DecodeFailed = "DecodeFailed";

// Reading or writing a file failed; the message carries the path and the system's text.
inline constexpr std::string_view FileError = "FileError";
// A path to open that names no regular file (a folder, a device, a named pipe, a socket).
inline constexpr std::string_view NotARegularFile = "NotARegularFile";
// A file to open that is larger than the largest circuit file read.
inline constexpr std::string_view FileTooLarge = "FileTooLarge";

// Pulse sources.
inline constexpr std::string_view PulsePeriodTooShort = "PulsePeriodTooShort";
inline constexpr std::string_view PulsePeriodTooLong = "PulsePeriodTooLong";
inline constexpr std::string_view PulseThreadFailed = "PulseThreadFailed";

} // namespace ErrorKind

} // namespace zintorel::app
