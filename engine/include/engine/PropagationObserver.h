#pragma once

#include "engine/InputLevels.h"
#include "engine/Level.h"

#include <cstdint>

namespace zintorel::engine {

class InputReceiver;
class Node;
class OutputProvider;

// Sees the steps of every cascade in the order in which they run; a seam for tests and diagnostics. It is
// called under the engine lock and must not call back into the engine.
class PropagationObserver {
public:
    virtual ~PropagationObserver() = default;

    virtual void OnPropagateFromSource(OutputProvider const&) { }
    virtual void OnSetNetLevel(std::int64_t /*netId*/, Level const&) { }
    virtual void OnPropagateFromNode(Node const&) { }
    virtual void OnApplyInputs(InputReceiver const&, InputLevels const&) { }
    // The cascade reached one of its bounds (`CascadeBounds`) and was cut short.
    virtual void OnCascadeCut() { }
};

} // namespace zintorel::engine
