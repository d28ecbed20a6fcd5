/*
 * Computes a gate's output from its input levels, stores it and hands the gate to the simulator to
 * propagate.
 */
#include "engine/LogicGate.h"

#include "engine/Propagator.h"

#include <array>
#include <vector>

namespace zintorel::engine {

LogicGate::LogicGate(Propagator* simulator, std::int64_t id, std::int64_t inputCount, EvaluationFunction evaluate)
    : simulator(simulator)
    , id(id)
    , evaluate(evaluate)
    , inputCount(static_cast<std::int16_t>(inputCount))
{
}

void LogicGate::ApplyInputs(InputLevels const& inputs)
{
    // A gate without a simulator has no engine lock to take and nothing to propagate to.
    if (simulator == nullptr) {
        ApplyInputs(inputs, EngineLocked {});
        return;
    }
    // `std::mutex` is not recursive, so code that already holds the engine lock must call the
    // overload with `EngineLocked`.
    std::lock_guard lock(simulator->EngineMutex());
    ApplyInputs(inputs, EngineLocked {});
}

void LogicGate::ApplyInputs(InputLevels const& inputs, EngineLocked locked)
{
    // A gate's input count must not exceed `maxInputCount`; only the first `count` levels reach
    // the function.
    std::array<Level, maxInputCount> levels;
    auto const count = static_cast<std::size_t>(inputCount);
    for (std::size_t i = 0; i < count; ++i)
        levels[i] = inputs.LevelAt(static_cast<std::int64_t>(i));
    outputLevel = evaluate(std::span<Level const>(levels.data(), count));
    if (simulator != nullptr)
        simulator->PropagateFromSource(*this, locked);
}

Level LogicGate::CurrentOutput() const
{
    return LevelUnderEngineLock(simulator, outputLevel);
}

} // namespace zintorel::engine
