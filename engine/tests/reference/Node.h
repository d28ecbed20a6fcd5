#pragma once

#include "reference/EngineLocked.h"
#include "reference/Level.h"

#include <cstdint>

namespace zintorel::engine::reference {

class Simulator;

// A wire: carries one level. Its net is held by its entry in the registry, not by the node.
class Node final {
public:
    Node(std::int64_t id, Simulator* simulator);

    std::int64_t GetId() const { return id; }

    // Entry operation: the carried level, read under the engine lock.
    Level ReadState() const;
    Level const& ReadState(EngineLocked) const { return state; }

    // Inside the engine: when `level` differs from the carried one, stores it and propagates from this
    // node through the node's own simulator; an equal level does nothing.
    void SetState(Level const& level, EngineLocked);

private:
    friend class Simulator;

    std::int64_t const id;
    Simulator* const simulator;
    Level state;
};

} // namespace zintorel::engine::reference
