#pragma once

#include <string_view>

namespace zintorel::shell {

// The kinds of the shell's errors, as `Error::kind`.
namespace ErrorKind {

// A page message that names no call, or a call that got no thread to run on.
inline constexpr std::string_view BadCall = "BadCall";
// A dialog that could not be shown or was closed without an answer.
inline constexpr std::string_view DialogFailed = "DialogFailed";
// The window cannot be opened.
inline constexpr std::string_view ShellFailed = "ShellFailed";

} // namespace ErrorKind

} // namespace zintorel::shell
