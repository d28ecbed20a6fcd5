#pragma once

#include <engine/LogicGateEntry.h>
#include <engine/NodeEntry.h>
#include <engine/OutputReaderEntry.h>
#include <engine/SourceEntry.h>

#include <zintorel/Result.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zintorel::engine::reference {

using engine::LogicGate;
using engine::LogicGateEntry;
using engine::Node;
using engine::NodeEntry;
using engine::OutputReader;
using engine::OutputReaderEntry;
using engine::Source;
using engine::SourceEntry;

// The created elements of each kind, in registration order, found by id. Each list is searched from its
// first entry and the first match wins; a removal moves the list's last entry into the freed place.
// Uniqueness of ids is enforced within one list only.
class ElementRegistry {
public:
    ElementRegistry() = default;
    ElementRegistry(ElementRegistry const&) = delete;
    ElementRegistry& operator=(ElementRegistry const&) = delete;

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

private:
    // The `Simulator` walks `nodeEntries` and rewrites `netId` values itself, under the engine lock.
    friend class Simulator;

    std::mutex registryMutex;
    std::vector<SourceEntry> sourceEntries;
    std::vector<LogicGateEntry> gateEntries;
    std::vector<OutputReaderEntry> readerEntries;
    std::vector<NodeEntry> nodeEntries;
};

} // namespace zintorel::engine::reference
