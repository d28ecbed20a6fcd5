#pragma once

// The device link server's log sink in the program: it takes every line and keeps none.

#include <devicelink/LogWriter.h>

namespace zintorel {

class DiscardWriter final : public devicelink::LogWriter {
public:
    Result<std::size_t> Write(std::string_view bytes) override { return bytes.size(); }
};

} // namespace zintorel
