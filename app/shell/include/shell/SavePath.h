#pragma once

// The save dialog's rule for a typed name without an extension.

#include <string>
#include <string_view>

namespace zintorel::shell {

// The extension that a filter pattern gives: the pattern without its leading "*" ("*.ztl" gives ".ztl"),
// or nothing when the pattern names no plain extension.
std::string DefaultExtension(std::string_view pattern);

// The path with the extension added when its file name has no extension of its own (no "." after the last
// "/", other than a leading one).
std::string WithDefaultExtension(std::string path, std::string_view extension);

} // namespace zintorel::shell
