/*
 * Holds a node's level and starts propagation when it changes.
 */
#include "engine/Node.h"

#include "engine/Propagator.h"

namespace zintorel::engine {

Node::Node(std::int64_t id, Propagator* simulator)
    : id(id)
    , simulator(simulator)
{
}

Level Node::ReadState() const
{
    return LevelUnderEngineLock(simulator, state);
}

void Node::SetState(Level const& level, EngineLocked locked)
{
    // An unchanged level ends the wave here, which lets a loop that has settled stop.
    if (level == state)
        return;
    // Stored before propagating, so a change that comes back to this node compares with the new
    // level.
    state = level;
    if (simulator != nullptr)
        simulator->PropagateFromNode(*this, locked);
}

} // namespace zintorel::engine
