#pragma once

#include "engine/GateKinds.h"
#include "engine/IdSequence.h"
#include "engine/LogicGate.h"
#include "engine/Node.h"
#include "engine/NodeEntry.h"
#include "engine/OutputReader.h"
#include "engine/PropagationObserver.h"
#include "engine/Propagator.h"
#include "engine/Source.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zintorel::engine {

// The bounds of one cascade, both scaled to the size of the circuit when the cascade starts: its registered
// nodes plus its input and output attachments (nothing that runs inside a cascade changes them).
//
// - Steps: node changes and receiver evaluations. At most `stepsPerElement` for each element of the size,
//   and never fewer than `minSteps`. A circuit that settles takes about one change per node and one
//   evaluation per input attachment for each wave of changes that runs through it.
// - Nesting: how many node changes a node change runs inside of, itself included (the depth of the nested
//   calls, counted in node changes). At most `nestingPerElement` for each element of the size, and never
//   less than `minNesting`. A change that does not come back to where it passed through nests once per
//   node on its path, so any circuit without feedback stays within the size. A cascade that never ends
//   nests deeper and deeper (every turn of a loop runs inside the one before), so this bound ends each one,
//   and it bounds the cascade's stack, which holds a few frames for each level of nesting.
//
// A cascade stops before the step or node change that would go past either bound. The operation that
// started it then returns as it would have had the cascade ended by itself, and the engine stays usable
// with the levels as they then stand.
struct CascadeBounds {
    std::int64_t minSteps { 0 };
    std::int64_t stepsPerElement { 0 };
    std::int64_t minNesting { 0 };
    std::int64_t nestingPerElement { 0 };

    constexpr std::int64_t StepLimit(std::int64_t size) const { return std::max(minSteps, stepsPerElement * size); }
    constexpr std::int64_t NestingLimit(std::int64_t size) const { return std::max(minNesting, nestingPerElement * size); }
};

// The bounds of every engine that the program makes: a small circuit that never settles stops after a
// few milliseconds, and the largest circuits drawn (a chain of a million gates, an adder of 512 bits)
// settle well inside them.
inline constexpr CascadeBounds defaultCascadeBounds { 1 << 18, 16, 1 << 16, 1 };

// What the last cascade did, for tests and diagnostics: the two limits that it ran under, its steps, the
// deepest nesting of its node changes, whether it was cut short, the most frames that its stack held, and
// the capacity that the stack kept when it ended.
struct CascadeReport {
    std::int64_t stepLimit { 0 };
    std::int64_t nestingLimit { 0 };
    std::int64_t steps { 0 };
    std::int64_t nesting { 0 };
    bool cut { false };
    std::size_t frames { 0 };
    std::size_t capacity { 0 };
};

// What an engine shares with every engine built over its own registry type: the id sequence, the
// registry, `engineMutex`, the bounds of one cascade with the report of the last one, the observer, the
// creation of each gate kind, the retrieval of elements by id and the copy of the node entries. `Engine` derives from it,
// befriends it and makes a gate of a kind in `AddGate(GateKind)`, which is called with `engineMutex`
// held. `Registry` answers `GetSource`, `GetLogicGate`, `GetOutputReader`, `GetNode` and `NodeEntries`.
template<typename Engine, typename Registry>
class SimulatorFront : public Propagator {
public:
    SimulatorFront(SimulatorFront const&) = delete;
    SimulatorFront& operator=(SimulatorFront const&) = delete;

    // Creation of a gate: it takes its id from the sequence, is built at `LevelUnknown`, registered and
    // returned. Nothing propagates.
    std::shared_ptr<LogicGate> AddNotGate() { return AddGateLocked(notGate); }
    std::shared_ptr<LogicGate> AddAndGate() { return AddGateLocked(andGate); }
    std::shared_ptr<LogicGate> AddOrGate() { return AddGateLocked(orGate); }
    std::shared_ptr<LogicGate> AddNandGate() { return AddGateLocked(nandGate); }
    std::shared_ptr<LogicGate> AddNorGate() { return AddGateLocked(norGate); }
    std::shared_ptr<LogicGate> AddXorGate() { return AddGateLocked(xorGate); }

    // The element of that kind with that id, or none.
    std::shared_ptr<Source> RetrieveSource(std::int64_t id)
    {
        std::lock_guard lock(engineMutex);
        return registry->GetSource(id);
    }
    std::shared_ptr<LogicGate> RetrieveLogicGate(std::int64_t id)
    {
        std::lock_guard lock(engineMutex);
        return registry->GetLogicGate(id);
    }
    std::shared_ptr<OutputReader> RetrieveOutputReader(std::int64_t id)
    {
        std::lock_guard lock(engineMutex);
        return registry->GetOutputReader(id);
    }
    std::shared_ptr<Node> RetrieveNode(std::int64_t id)
    {
        std::lock_guard lock(engineMutex);
        return registry->GetNode(id);
    }

    // Copies of the node entries in list order, and the observer that sees every cascade step (none to
    // stop observing).
    std::vector<NodeEntry> NodeEntries()
    {
        std::lock_guard lock(engineMutex);
        return registry->NodeEntries();
    }
    void SetPropagationObserver(PropagationObserver* newObserver)
    {
        std::lock_guard lock(engineMutex);
        observer = newObserver;
    }

    // The bounds of this engine's cascades, and what the last one did.
    CascadeBounds Bounds() const { return cascadeBounds; }
    CascadeReport LastCascade()
    {
        std::lock_guard lock(engineMutex);
        return lastCascade;
    }

    std::mutex& EngineMutex() const override { return engineMutex; }

protected:
    explicit SimulatorFront(CascadeBounds cascadeBounds)
        : idSequence(NewIdSequence())
        , registry(std::make_unique<Registry>())
        , cascadeBounds(cascadeBounds)
    {
    }
    ~SimulatorFront() = default;

    std::unique_ptr<IdSequence> idSequence;
    std::unique_ptr<Registry> registry;
    mutable std::mutex engineMutex;
    CascadeBounds const cascadeBounds;
    CascadeReport lastCascade;
    PropagationObserver* observer { nullptr };

private:
    std::shared_ptr<LogicGate> AddGateLocked(GateKind kind)
    {
        std::lock_guard lock(engineMutex);
        return static_cast<Engine&>(*this).AddGate(kind);
    }
};

} // namespace zintorel::engine
