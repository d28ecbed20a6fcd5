#pragma once

#include "reference/EngineLocked.h"
#include "reference/Level.h"

namespace zintorel::engine::reference {

// The role of what can drive a net (`Source`, `LogicGate`). Two providers are the same when they are the
// very same element object.
class OutputProvider {
public:
    virtual ~OutputProvider() = default;

    // The level that this provider drives. Called by the engine, under the engine lock; reads one field.
    virtual Level CurrentOutput(EngineLocked) const = 0;
};

} // namespace zintorel::engine::reference
