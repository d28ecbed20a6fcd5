#pragma once

// The back end's own log lines: one line each on standard error, beginning with the local date and time as
// "YYYY/MM/DD HH:MM:SS ".

#include <string_view>

namespace zintorel::app {

// Writes the line, prefixed with the local date and time and followed by a line break, in one write.
void LogLine(std::string_view message);

// Writes the line as LogLine does and ends the process at once with exit status 1.
[[noreturn]] void LogFatal(std::string_view message);

} // namespace zintorel::app
