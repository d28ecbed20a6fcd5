/*
 * Keeps one level and propagates its changes, doing both under the simulator's engine lock; a
 * source built with a null simulator just reads and writes the field.
 */
#include "reference/Source.h"

#include "reference/Simulator.h"

namespace zintorel::engine::reference {

Source::Source(std::int64_t id, Simulator* simulator)
    : id(id)
    , simulator(simulator)
{
}

Level Source::CurrentOutput() const
{
    if (simulator == nullptr)
        return state;
    std::lock_guard lock(simulator->engineMutex);
    return state;
}

Level Source::CurrentOutput(EngineLocked) const
{
    return state;
}

Status Source::SetLevel(Level const& level)
{
    if (simulator == nullptr) {
        state = level;
        return {};
    }
    std::lock_guard lock(simulator->engineMutex);
    // An equal level starts no cascade, so setting high twice propagates once.
    if (level == state)
        return {};
    state = level;
    simulator->PropagateFromSource(*this, EngineLocked {});
    return {};
}

} // namespace zintorel::engine::reference
