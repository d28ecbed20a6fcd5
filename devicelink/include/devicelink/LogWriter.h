#pragma once

#include <zintorel/Result.h>

#include <cstddef>
#include <string_view>

namespace zintorel::devicelink {

// A sink for the device socket handler's log lines. Its failures are ignored by the handler.
class LogWriter {
public:
    virtual ~LogWriter() = default;

    // Takes the bytes and returns how many were written.
    virtual Result<std::size_t> Write(std::string_view bytes) = 0;
};

} // namespace zintorel::devicelink
