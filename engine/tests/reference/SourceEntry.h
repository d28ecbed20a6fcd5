#pragma once

#include <cstdint>
#include <memory>

namespace zintorel::engine::reference {

class Source;

// One registered `Source` of the `ElementRegistry`: never changed after it is appended.
struct SourceEntry {
    std::int64_t id { 0 };
    std::shared_ptr<Source> element;
};

} // namespace zintorel::engine::reference
