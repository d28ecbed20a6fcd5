#pragma once

#include <cstdint>
#include <memory>

namespace zintorel::engine::reference {

class OutputReader;

// One registered `OutputReader` of the `ElementRegistry`: never changed after it is appended.
struct OutputReaderEntry {
    std::int64_t id { 0 };
    std::shared_ptr<OutputReader> element;
};

} // namespace zintorel::engine::reference
