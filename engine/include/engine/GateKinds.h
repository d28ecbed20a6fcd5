#pragma once

#include "engine/Level.h"
#include "engine/LogicGate.h"

#include <cstdint>
#include <memory>
#include <span>

namespace zintorel::engine {

class Propagator;

// The evaluation functions: `EvaluateNot` reads one level, the others two (input 0, then input 1).
Level EvaluateNot(std::span<Level const> inputs);
Level EvaluateAnd(std::span<Level const> inputs);
Level EvaluateOr(std::span<Level const> inputs);
Level EvaluateNand(std::span<Level const> inputs);
Level EvaluateNor(std::span<Level const> inputs);
Level EvaluateXor(std::span<Level const> inputs);

// A gate kind: what a gate of that kind is made with.
struct GateKind {
    std::int64_t inputCount { 0 };
    EvaluationFunction evaluate { nullptr };
};

inline constexpr GateKind notGate { 1, EvaluateNot };
inline constexpr GateKind andGate { 2, EvaluateAnd };
inline constexpr GateKind orGate { 2, EvaluateOr };
inline constexpr GateKind nandGate { 2, EvaluateNand };
inline constexpr GateKind norGate { 2, EvaluateNor };
inline constexpr GateKind xorGate { 2, EvaluateXor };

// A gate factory: a new gate of one kind with the given simulator and id, output `LevelUnknown`; it
// neither registers nor evaluates the gate.
using GateFactory = std::shared_ptr<LogicGate> (*)(Propagator* simulator, std::int64_t id);

std::shared_ptr<LogicGate> NewNotGate(Propagator* simulator, std::int64_t id);
std::shared_ptr<LogicGate> NewAndGate(Propagator* simulator, std::int64_t id);
std::shared_ptr<LogicGate> NewOrGate(Propagator* simulator, std::int64_t id);
std::shared_ptr<LogicGate> NewNandGate(Propagator* simulator, std::int64_t id);
std::shared_ptr<LogicGate> NewNorGate(Propagator* simulator, std::int64_t id);
std::shared_ptr<LogicGate> NewXorGate(Propagator* simulator, std::int64_t id);

} // namespace zintorel::engine
