#pragma once

#include <cstdint>

namespace zintorel::app {

// A source whose level follows an input pin of a board. Associating the source again replaces it in place.
struct ExternalSourceLink {
    std::int64_t sourceId { 0 };
    std::int64_t connectionId { 0 };
    std::int64_t pin { 0 };
};

} // namespace zintorel::app
