#include <backend/Log.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

namespace zintorel::app {

void LogLine(std::string_view message)
{
    std::time_t const now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char prefix[32];
    std::size_t const prefixLength = std::strftime(prefix, sizeof prefix, "%Y/%m/%d %H:%M:%S ", &local);

    std::string line;
    line.reserve(prefixLength + message.size() + 1);
    line.append(prefix, prefixLength);
    line.append(message);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void LogFatal(std::string_view message)
{
    // The first fatal condition ends the process with its one line; a thread that meets another one
    // meanwhile waits here until the process is gone.
    static std::mutex fatalMutex;
    fatalMutex.lock();
    LogLine(message);
    // Other threads keep running while the process ends, so no static destructors run: the traces that
    // are still buffered are flushed and the process leaves at once.
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace zintorel::app
