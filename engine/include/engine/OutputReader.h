#pragma once

#include "engine/EngineLocked.h"
#include "engine/InputLevels.h"
#include "engine/InputReceiver.h"
#include "engine/Level.h"

#include <cstdint>

namespace zintorel::engine {

class Propagator;

// An element with one input whose level is read from outside the engine. It drives no net.
class OutputReader final : public InputReceiver {
public:
    OutputReader(Propagator* simulator, std::int64_t id);

    std::int64_t GetId() const override { return id; }
    std::int64_t InputCount() const override { return 1; }

    // Entry operation: `ApplyInputs` under the engine lock (the engine itself calls the inner form).
    void ApplyInputs(InputLevels const& inputs);
    // Stores the level of input 0 (`LevelUnknown` without an entry 0); without a simulator, does nothing.
    void ApplyInputs(InputLevels const& inputs, EngineLocked) override;

    // Entry operation: the level last read at the input, read under the engine lock.
    Level ReadState() const;
    Level ReadState(EngineLocked) const { return state; }

private:
    friend class Simulator;

    Propagator* const simulator;
    std::int64_t const id;
    Level state;
    // Where the engine that made the reader keeps it; set by that engine.
    std::uint32_t number { static_cast<std::uint32_t>(-1) };
};

} // namespace zintorel::engine
