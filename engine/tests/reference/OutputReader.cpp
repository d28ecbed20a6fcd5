/*
 * Records the level at its single input for reading from outside, taking the engine lock at the
 * public entry points.
 */
#include "reference/OutputReader.h"

#include "reference/Simulator.h"

namespace zintorel::engine::reference {

OutputReader::OutputReader(Simulator* simulator, std::int64_t id)
    : simulator(simulator)
    , id(id)
{
}

void OutputReader::ApplyInputs(InputLevels const& inputs)
{
    if (simulator == nullptr)
        return;
    std::lock_guard lock(simulator->engineMutex);
    ApplyInputs(inputs, EngineLocked {});
}

void OutputReader::ApplyInputs(InputLevels const& inputs, EngineLocked)
{
    if (simulator == nullptr)
        return;
    // Nothing is propagated from here, so a cascade branch ends at a reader.
    state = inputs.LevelAt(0);
}

Level OutputReader::ReadState() const
{
    if (simulator == nullptr)
        return state;
    std::lock_guard lock(simulator->engineMutex);
    return state;
}

} // namespace zintorel::engine::reference
