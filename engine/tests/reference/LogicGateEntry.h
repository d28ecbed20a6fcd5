#pragma once

#include <cstdint>
#include <memory>

namespace zintorel::engine::reference {

class LogicGate;

// One registered `LogicGate` of the `ElementRegistry`: never changed after it is appended.
struct LogicGateEntry {
    std::int64_t id { 0 };
    std::shared_ptr<LogicGate> element;
};

} // namespace zintorel::engine::reference
