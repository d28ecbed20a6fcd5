#pragma once

#include "engine/EngineLocked.h"
#include "engine/Level.h"

#include <cstdint>

namespace zintorel::engine {

class Propagator;

// A wire: carries one level. Its net is held by its entry in the registry, not by the node.
class Node final {
public:
    Node(std::int64_t id, Propagator* simulator);

    std::int64_t GetId() const { return id; }

    // Entry operation: the carried level, read under the engine lock.
    Level ReadState() const;
    Level ReadState(EngineLocked) const { return state; }

    // Inside the engine: when `level` differs from the carried one, stores it and propagates from this
    // node through the node's own simulator; an equal level does nothing.
    void SetState(Level const& level, EngineLocked);

private:
    friend class Simulator;

    std::int64_t const id;
    Propagator* const simulator;
    Level state;
    // Where the node's entry stands in the registry of the engine that made it; set by that engine.
    std::uint32_t number { static_cast<std::uint32_t>(-1) };
};

} // namespace zintorel::engine
