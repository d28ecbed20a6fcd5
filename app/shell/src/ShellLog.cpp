/*
 * Writes prefixed lines to standard error from any thread and ends the process after a fatal one.
 */
#include <shell/ShellLog.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace zintorel::shell {

namespace {

std::string_view Prefix(LogLevel level)
{
    switch (level) {
    case LogLevel::Trace:
        return "TRA | ";
    case LogLevel::Debug:
        return "DEB | ";
    case LogLevel::Info:
        return "INF | ";
    case LogLevel::Warning:
        return "WAR | ";
    case LogLevel::Error:
        return "ERR | ";
    case LogLevel::Fatal:
        return "FAT | ";
    }
    // Reached only by a value outside the named levels, whose line then has no prefix.
    return "";
}

} // namespace

void ShellLog(LogLevel level, std::string_view message)
{
    std::string line(Prefix(level));
    line += message;
    line += '\n';
    // One write per line, so that lines of concurrent threads do not interleave.
    auto written = ::write(STDERR_FILENO, line.data(), line.size());
    (void)written;
    // Ends at once, without destructors or exit handlers; the line has already been passed to
    // write.
    if (level == LogLevel::Fatal)
        std::_Exit(1);
}

} // namespace zintorel::shell
