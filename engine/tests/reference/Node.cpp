/*
 * Keeps a wire's level and reports changes of it to the simulator.
 */
#include "reference/Node.h"

#include "reference/Simulator.h"

namespace zintorel::engine::reference {

Node::Node(std::int64_t id, Simulator* simulator)
    : id(id)
    , simulator(simulator)
{
}

Level Node::ReadState() const
{
    if (simulator == nullptr)
        return state;
    std::lock_guard lock(simulator->engineMutex);
    return state;
}

void Node::SetState(Level const& level, EngineLocked locked)
{
    // Stopping at an equal level is what lets a feedback loop settle.
    if (level == state)
        return;
    // Stored first: the receivers evaluated next read it.
    state = level;
    if (simulator != nullptr)
        simulator->PropagateFromNode(*this, locked);
}

} // namespace zintorel::engine::reference
