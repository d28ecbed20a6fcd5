#pragma once

#include "reference/Level.h"
#include "reference/LogicGate.h"

#include <cstdint>
#include <memory>
#include <span>

namespace zintorel::engine::reference {

class Simulator;

// A gate factory: a new gate of one kind with the given simulator and id, output `LevelUnknown`; it
// neither registers nor evaluates the gate.
using GateFactory = std::shared_ptr<LogicGate> (*)(Simulator* simulator, std::int64_t id);

std::shared_ptr<LogicGate> NewNotGate(Simulator* simulator, std::int64_t id);
std::shared_ptr<LogicGate> NewAndGate(Simulator* simulator, std::int64_t id);
std::shared_ptr<LogicGate> NewOrGate(Simulator* simulator, std::int64_t id);
std::shared_ptr<LogicGate> NewNandGate(Simulator* simulator, std::int64_t id);
std::shared_ptr<LogicGate> NewNorGate(Simulator* simulator, std::int64_t id);
std::shared_ptr<LogicGate> NewXorGate(Simulator* simulator, std::int64_t id);

// The evaluation functions: `EvaluateNot` reads one level, the others two (input 0, then input 1).
Level EvaluateNot(std::span<Level const> inputs);
Level EvaluateAnd(std::span<Level const> inputs);
Level EvaluateOr(std::span<Level const> inputs);
Level EvaluateNand(std::span<Level const> inputs);
Level EvaluateNor(std::span<Level const> inputs);
Level EvaluateXor(std::span<Level const> inputs);

} // namespace zintorel::engine::reference
