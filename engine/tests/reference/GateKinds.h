#pragma once

#include "reference/LogicGate.h"

#include <cstdint>
#include <memory>

namespace zintorel::engine::reference {

class Simulator;

// A gate factory: a new gate of one kind with the given simulator and id, output `LevelUnknown`; it
// neither registers nor evaluates the gate. Each kind has the input count and the evaluation function
// of the indexed engine's gate of that kind.
using GateFactory = std::shared_ptr<LogicGate> (*)(Simulator* simulator, std::int64_t id);

std::shared_ptr<LogicGate> NewNotGate(Simulator* simulator, std::int64_t id);
std::shared_ptr<LogicGate> NewAndGate(Simulator* simulator, std::int64_t id);
std::shared_ptr<LogicGate> NewOrGate(Simulator* simulator, std::int64_t id);
std::shared_ptr<LogicGate> NewNandGate(Simulator* simulator, std::int64_t id);
std::shared_ptr<LogicGate> NewNorGate(Simulator* simulator, std::int64_t id);
std::shared_ptr<LogicGate> NewXorGate(Simulator* simulator, std::int64_t id);

} // namespace zintorel::engine::reference
