#pragma once

#include "reference/EngineLocked.h"
#include "reference/Level.h"
#include "reference/OutputProvider.h"

#include <zintorel/Result.h>

#include <cstdint>

namespace zintorel::engine::reference {

class Simulator;

// An element whose level is set from outside the engine; it drives the net of its first output
// attachment. Starts at `LevelUnknown`.
class Source final : public OutputProvider {
public:
    Source(std::int64_t id, Simulator* simulator);

    std::int64_t GetId() const { return id; }

    // Entry operation: the level that the source drives, read under the engine lock.
    Level CurrentOutput() const;
    Level CurrentOutput(EngineLocked) const override;

    // Entry operation: sets the driven level and, when it changed, propagates it from this source before
    // returning, all under the engine lock. Never fails.
    Status SetLevel(Level const& level);

private:
    friend class Simulator;

    std::int64_t const id;
    Simulator* const simulator;
    Level state;
};

} // namespace zintorel::engine::reference
