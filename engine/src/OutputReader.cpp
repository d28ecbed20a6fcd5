/*
 * Stores the level applied at input 0, taking the simulator's engine mutex first unless the
 * `EngineLocked` argument says that the caller already holds it.
 */
#include "engine/OutputReader.h"

#include "engine/Propagator.h"

namespace zintorel::engine {

OutputReader::OutputReader(Propagator* simulator, std::int64_t id)
    : simulator(simulator)
    , id(id)
{
}

void OutputReader::ApplyInputs(InputLevels const& inputs)
{
    // The mutex belongs to the simulator, so this test must come before the lock.
    if (simulator == nullptr)
        return;
    std::lock_guard lock(simulator->EngineMutex());
    ApplyInputs(inputs, EngineLocked {});
}

void OutputReader::ApplyInputs(InputLevels const& inputs, EngineLocked)
{
    if (simulator == nullptr)
        return;
    state = inputs.LevelAt(0);
}

Level OutputReader::ReadState() const
{
    return LevelUnderEngineLock(simulator, state);
}

} // namespace zintorel::engine
