#pragma once

#include <devicelink/LogWriter.h>

namespace zintorel::devicelink::testing {

// A log writer that drops every line it is given.
class DiscardLog final : public LogWriter {
public:
    Result<std::size_t> Write(std::string_view bytes) override { return bytes.size(); }
};

} // namespace zintorel::devicelink::testing
