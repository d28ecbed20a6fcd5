#pragma once

#include "engine/EngineLocked.h"
#include "engine/InputLevels.h"
#include "engine/InputReceiver.h"
#include "engine/Level.h"
#include "engine/OutputProvider.h"

#include <cstdint>
#include <span>

namespace zintorel::engine {

class Propagator;

// A gate kind's evaluation function: the levels of the inputs in input order (exactly the gate's
// `inputCount` of them) to the output level. No state, no side effect.
using EvaluationFunction = Level (*)(std::span<Level const> inputs);

// A gate of one of six kinds; the pair (`inputCount`, `evaluate`) is its kind. Its output is
// `LevelUnknown` until its first evaluation.
class LogicGate final : public OutputProvider, public InputReceiver {
public:
    // Gates have one or two inputs.
    static constexpr std::int64_t maxInputCount = 2;

    LogicGate(Propagator* simulator, std::int64_t id, std::int64_t inputCount, EvaluationFunction evaluate);

    std::int64_t GetId() const override { return id; }
    std::int64_t InputCount() const override { return inputCount; }

    // Entry operation: `ApplyInputs` under the engine lock (the engine itself calls the inner form).
    void ApplyInputs(InputLevels const& inputs);
    // Evaluates the gate over inputs 0 to `inputCount` - 1 (a missing entry reads `LevelUnknown`), stores
    // the output and propagates from this gate, also when the output did not change.
    void ApplyInputs(InputLevels const& inputs, EngineLocked) override;

    // Entry operation: the output computed at the last evaluation, read under the engine lock.
    Level CurrentOutput() const;
    Level CurrentOutput(EngineLocked) const override { return outputLevel; }

private:
    friend class Simulator;

    Propagator* const simulator;
    std::int64_t const id;
    EvaluationFunction const evaluate;
    std::int16_t const inputCount;
    Level outputLevel;
    // Where the engine that made the gate keeps it; set by that engine.
    std::uint32_t number { static_cast<std::uint32_t>(-1) };
};

} // namespace zintorel::engine
