/*
 * Evaluates a gate over its input levels and passes the result on through the simulator. The
 * public form takes the engine lock and then calls the inner form, which the engine uses while it
 * already holds that lock.
 */
#include "reference/LogicGate.h"

#include "reference/Simulator.h"

#include <array>
#include <vector>

namespace zintorel::engine::reference {

LogicGate::LogicGate(Simulator* simulator, std::int64_t id, std::int64_t inputCount, EvaluationFunction evaluate)
    : simulator(simulator)
    , id(id)
    , inputCount(inputCount)
    , evaluate(evaluate)
{
}

void LogicGate::ApplyInputs(InputLevels const& inputs)
{
    // Without a simulator there is no engine lock to take and nothing to propagate to.
    if (simulator == nullptr) {
        ApplyInputs(inputs, EngineLocked {});
        return;
    }
    std::lock_guard lock(simulator->engineMutex);
    ApplyInputs(inputs, EngineLocked {});
}

void LogicGate::ApplyInputs(InputLevels const& inputs, EngineLocked locked)
{
    // Every gate kind has one or two inputs; a wider gate would take the general path.
    std::array<Level, 2> small;
    // Declared out here because `levels` may point into it until `evaluate` has run.
    std::vector<Level> wide;
    std::span<Level> levels;
    if (inputCount <= static_cast<std::int64_t>(small.size())) {
        levels = std::span<Level>(small.data(), static_cast<std::size_t>(inputCount));
    } else {
        wide.resize(static_cast<std::size_t>(inputCount));
        levels = wide;
    }
    for (std::int64_t i = 0; i < inputCount; ++i)
        levels[static_cast<std::size_t>(i)] = inputs.LevelAt(i);
    // Stored before propagating, because the cascade reads it back through `CurrentOutput`.
    outputLevel = evaluate(levels);
    if (simulator != nullptr)
        simulator->PropagateFromSource(*this, locked);
}

Level LogicGate::CurrentOutput() const
{
    if (simulator == nullptr)
        return outputLevel;
    std::lock_guard lock(simulator->engineMutex);
    return outputLevel;
}

} // namespace zintorel::engine::reference
