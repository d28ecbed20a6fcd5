#pragma once

// The shell's own log lines on standard error, each with its level prefix ("INF | ", "ERR | ", ...).

#include <string_view>

namespace zintorel::shell {

enum class LogLevel {
    Trace,
    Debug,
    Info,
    Warning,
    Error,
    Fatal,
};

// Writes one line; a fatal line ends the process with exit status 1.
void ShellLog(LogLevel level, std::string_view message);

} // namespace zintorel::shell
