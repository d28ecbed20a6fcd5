#pragma once

#include <cstdint>

namespace zintorel::app {

// An output reader whose level is written to an output pin of a board. Associating the reader again replaces
// it in place.
struct ExternalOutputLink {
    std::int64_t outputId { 0 };
    std::int64_t connectionId { 0 };
    std::int64_t pin { 0 };
};

} // namespace zintorel::app
