#pragma once

#include "reference/EngineLocked.h"
#include "reference/InputLevels.h"
#include "reference/InputReceiver.h"
#include "reference/Level.h"

#include <cstdint>

namespace zintorel::engine::reference {

class Simulator;

// An element with one input whose level is read from outside the engine. It drives no net.
class OutputReader final : public InputReceiver {
public:
    OutputReader(Simulator* simulator, std::int64_t id);

    std::int64_t GetId() const override { return id; }
    std::int64_t InputCount() const override { return 1; }

    // Entry operation: `ApplyInputs` under the engine lock (the engine itself calls the inner form).
    void ApplyInputs(InputLevels const& inputs);
    // Stores the level of input 0 (`LevelUnknown` without an entry 0); without a simulator, does nothing.
    void ApplyInputs(InputLevels const& inputs, EngineLocked) override;

    // Entry operation: the level last read at the input, read under the engine lock.
    Level ReadState() const;
    Level const& ReadState(EngineLocked) const { return state; }

private:
    friend class Simulator;

    Simulator* const simulator;
    std::int64_t const id;
    Level state;
};

} // namespace zintorel::engine::reference
