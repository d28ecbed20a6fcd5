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

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zintorel::engine {

// What an engine shares with every engine built over its own registry type: the id sequence, the
// registry, `engineMutex`, the bound on the steps of one cascade and the observer, the creation of each
// gate kind, the retrieval of elements by id and the copy of the node entries. `Engine` derives from it,
// befriends it and makes a gate of a kind in `AddGate(GateKind)`, which is called with `engineMutex`
// held. `Registry` answers `GetSource`, `GetLogicGate`, `GetOutputReader`, `GetNode` and `NodeEntries`.
template<typename Engine, typename Registry>
class SimulatorFront : public Propagator {
public:
    static constexpr std::int64_t defaultCascadeStepLimit = 50'000'000;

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

    std::mutex& EngineMutex() const override { return engineMutex; }

protected:
    explicit SimulatorFront(std::int64_t cascadeStepLimit)
        : idSequence(NewIdSequence())
        , registry(std::make_unique<Registry>())
        , cascadeStepLimit(cascadeStepLimit)
    {
    }
    ~SimulatorFront() = default;

    std::unique_ptr<IdSequence> idSequence;
    std::unique_ptr<Registry> registry;
    mutable std::mutex engineMutex;
    std::int64_t const cascadeStepLimit;
    PropagationObserver* observer { nullptr };

private:
    std::shared_ptr<LogicGate> AddGateLocked(GateKind kind)
    {
        std::lock_guard lock(engineMutex);
        return static_cast<Engine&>(*this).AddGate(kind);
    }
};

} // namespace zintorel::engine
