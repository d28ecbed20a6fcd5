#pragma once

// Replacing a file's whole content so that a failure part-way leaves the earlier file whole: the bytes go to
// a temporary file beside the target, which is then renamed over it.

#include <zintorel/Result.h>

#include <string>
#include <string_view>
#include <sys/types.h>

namespace zintorel::app {

// Writes the bytes as the whole content of the file at the path, creating it or replacing it. A new file gets
// the given permission bits (less the file-creation mask); a replaced file keeps its own. A path that is a symbolic link replaces the link's target, not the link. The error's
// message carries the failure's text.
Status WriteFileReplacing(std::string const& path, std::string_view bytes, mode_t permissions);

// Reads the whole file at the path; the error's message carries the failure's text.
Result<std::string> ReadWholeFile(std::string const& path);

} // namespace zintorel::app
