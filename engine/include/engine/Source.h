#pragma once

#include "engine/EngineLocked.h"
#include "engine/Level.h"
#include "engine/OutputProvider.h"

#include <zintorel/Result.h>

#include <cstdint>

namespace zintorel::engine {

class Propagator;

// An element whose level is set from outside the engine; it drives the nets of its output attachments.
// Starts at `LevelUnknown`.
class Source final : public OutputProvider {
public:
    Source(std::int64_t id, Propagator* simulator);

    std::int64_t GetId() const { return id; }

    // Entry operation: the level that the source drives, read under the engine lock.
    Level CurrentOutput() const;
    Level CurrentOutput(EngineLocked) const override { return state; }

    // Entry operation: sets the driven level and, when it changed, propagates it from this source before
    // returning, all under the engine lock. Never fails.
    Status SetLevel(Level const& level);

private:
    friend class Simulator;

    std::int64_t const id;
    Propagator* const simulator;
    Level state;
    // Where the engine that made the source keeps it; set by that engine.
    std::uint32_t number { static_cast<std::uint32_t>(-1) };
};

} // namespace zintorel::engine
