#pragma once

#include "reference/EngineLocked.h"
#include "reference/InputLevels.h"

#include <cstdint>

namespace zintorel::engine::reference {

// The role of what has numbered inputs that nodes can feed (`LogicGate`, `OutputReader`). Two receivers
// are the same when they are the very same element object.
class InputReceiver {
public:
    virtual ~InputReceiver() = default;

    virtual std::int64_t GetId() const = 0;

    // The number of inputs; fixed for the receiver's life.
    virtual std::int64_t InputCount() const = 0;

    // Takes the levels of the attached inputs; an input without an entry reads `LevelUnknown` and entries
    // of other indexes are ignored. Called by the engine, under the engine lock.
    virtual void ApplyInputs(InputLevels const& inputs, EngineLocked) = 0;
};

} // namespace zintorel::engine::reference
