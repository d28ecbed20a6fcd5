#pragma once

#include "reference/EngineLocked.h"
#include "reference/InputLevels.h"
#include "reference/InputReceiver.h"
#include "reference/Level.h"
#include "reference/OutputProvider.h"

#include <cstdint>
#include <span>

namespace zintorel::engine::reference {

class Simulator;

// A gate kind's evaluation function: the levels of the inputs in input order (exactly the gate's
// `inputCount` of them) to the output level. No state, no side effect.
using EvaluationFunction = Level (*)(std::span<Level const> inputs);

// A gate of one of six kinds; the pair (`inputCount`, `evaluate`) is its kind. Its output is
// `LevelUnknown` until its first evaluation.
class LogicGate final : public OutputProvider, public InputReceiver {
public:
    LogicGate(Simulator* simulator, std::int64_t id, std::int64_t inputCount, EvaluationFunction evaluate);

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

    Simulator* const simulator;
    std::int64_t const id;
    std::int64_t const inputCount;
    EvaluationFunction const evaluate;
    Level outputLevel;
};

} // namespace zintorel::engine::reference
