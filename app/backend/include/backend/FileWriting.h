#pragma once

// Replacing a file's whole content so that a failure part-way leaves the earlier file whole: the bytes go to
// a temporary file beside the target, which is then renamed over it.

#include <zintorel/Result.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zintorel::app {

// Writes the bytes as the whole content of the file at the path, creating it or replacing it. A new file gets
// the given permission bits (less the file-creation mask); a replaced file keeps its own. A path that is a symbolic link replaces the link's target, not the link. The error's
// message carries the failure's text.
Status WriteFileReplacing(std::string const& path, std::string_view bytes, mode_t permissions);

// The largest circuit file that is opened: far above any circuit drawn by hand (one of 200,000 wires takes
// about 26 MB), far below what would exhaust the program's memory.
inline constexpr std::size_t LargestCircuitFileBytes = std::size_t { 256 } * 1024 * 1024;

// Reads the whole regular file at the path, of at most `largestBytes` bytes. The path is opened without
// blocking and looked at before anything is read: a folder, a device (also through a symbolic link), a named
// pipe or a socket is refused (NotARegularFile), and so is a file larger than the limit (FileTooLarge), so
// neither a file that never ends nor one that never opens can hold the caller. The error's message carries
// the path and the failure's text.
Result<std::string> ReadWholeFile(std::string const& path, std::size_t largestBytes);

} // namespace zintorel::app
