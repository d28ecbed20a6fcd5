/*
 * Stores a level and, when a simulator is present and the level changes, propagates it under the
 * engine mutex.
 */
#include "engine/Source.h"

#include "engine/Propagator.h"

namespace zintorel::engine {

Source::Source(std::int64_t id, Propagator* simulator)
    : id(id)
    , simulator(simulator)
{
}

Level Source::CurrentOutput() const
{
    return LevelUnderEngineLock(simulator, state);
}

Status Source::SetLevel(Level const& level)
{
    if (simulator == nullptr) {
        state = level;
        return {};
    }
    std::lock_guard lock(simulator->EngineMutex());
    // Setting an equal level starts no cascade.
    if (level == state)
        return {};
    state = level;
    simulator->PropagateFromSource(*this, EngineLocked {});
    return {};
}

} // namespace zintorel::engine
