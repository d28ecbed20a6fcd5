#pragma once

#include "engine/EngineLocked.h"
#include "engine/Level.h"

#include <mutex>

namespace zintorel::engine {

class OutputProvider;
class Source;
class LogicGate;
class Node;

// What an element knows of the engine that made it: the engine lock, which the element's entry
// operations take, and the propagation that a change of the element's level starts. Implemented by the
// engine's `Simulator` (and by the plain-list engine that tests compare it with).
class Propagator {
public:
    // The engine lock (`engineMutex`); an element's entry operation holds it for its whole run.
    virtual std::mutex& EngineMutex() const = 0;

    // Inside the engine: the propagation from a provider whose output may have changed, and from a node
    // whose level changed. The overloads for a `Source` and a `LogicGate` name the engine's own providers,
    // so that the engine finds them without asking for their type.
    virtual void PropagateFromSource(OutputProvider const& provider, EngineLocked) = 0;
    virtual void PropagateFromSource(Source const& source, EngineLocked) = 0;
    virtual void PropagateFromSource(LogicGate const& gate, EngineLocked) = 0;
    virtual void PropagateFromNode(Node const& node, EngineLocked) = 0;

protected:
    ~Propagator() = default;

    // The token of the engine's inner calls, for an entry operation that has taken the engine lock.
    static EngineLocked Locked() { return {}; }
};

// An element's level as its entry operations read it: under the lock of the engine that made the
// element, or as it is when no engine made it.
inline Level LevelUnderEngineLock(Propagator const* simulator, Level const& level)
{
    if (simulator == nullptr)
        return level;
    std::lock_guard lock(simulator->EngineMutex());
    return level;
}

} // namespace zintorel::engine
