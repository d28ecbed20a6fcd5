#pragma once

#include "engine/LogicGateEntry.h"
#include "engine/NodeEntry.h"
#include "engine/OutputReaderEntry.h"
#include "engine/SourceEntry.h"

#include <zintorel/Result.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zintorel::engine {

class Source;
class LogicGate;
class OutputReader;
class Node;

// The operations of a registry of the four element kinds, each under the registry's `registryMutex`.
// They are written once over the steps that `Registry` takes on a list of any kind (`Register`, `Get`,
// `Unregister` and `Copy`, with the kind's errors) and instantiated beside each registry.
template<typename Registry>
class RegistryFront {
public:
    Status RegisterSource(std::int64_t id, std::shared_ptr<Source> source);
    Status RegisterLogicGate(std::int64_t id, std::shared_ptr<LogicGate> gate);
    Status RegisterOutputReader(std::int64_t id, std::shared_ptr<OutputReader> reader);
    Status RegisterNode(std::int64_t id, std::shared_ptr<Node> node, std::int64_t netId);

    // The element of the first entry with this id, or none; not finding is no error.
    std::shared_ptr<Source> GetSource(std::int64_t id);
    std::shared_ptr<LogicGate> GetLogicGate(std::int64_t id);
    std::shared_ptr<OutputReader> GetOutputReader(std::int64_t id);
    std::shared_ptr<Node> GetNode(std::int64_t id);

    Status UnregisterSource(Source const& source);
    Status UnregisterLogicGate(LogicGate const& gate);
    Status UnregisterOutputReader(OutputReader const& reader);
    Status UnregisterNode(Node const& node);

    // Copies of the lists, in list order, taken under `registryMutex`.
    std::vector<SourceEntry> SourceEntries();
    std::vector<LogicGateEntry> GateEntries();
    std::vector<OutputReaderEntry> ReaderEntries();
    std::vector<NodeEntry> NodeEntries();

protected:
    RegistryFront() = default;
    ~RegistryFront() = default;

private:
    Registry& Self() { return static_cast<Registry&>(*this); }
};

} // namespace zintorel::engine
