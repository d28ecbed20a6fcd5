#pragma once

#include "engine/LogicGateEntry.h"
#include "engine/NodeEntry.h"
#include "engine/OutputReaderEntry.h"
#include "engine/SourceEntry.h"

#include <zintorel/Result.h>

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace zintorel::engine {

class Source;
class LogicGate;
class OutputReader;
class Node;

// The created elements of each kind, in registration order, found by id. The first entry that matches
// wins; a removal moves the list's last entry into the freed place. Uniqueness of ids is enforced within
// one list only. Each list has an index by id and by element object that follows every append and
// removal, so lookups give the same entries as a walk from the first entry, without the walk.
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

    // Where each id and each element object stands in its list. Both are unique within a list, since
    // registering refuses a second entry with either.
    template<typename Entry>
    struct ListIndex {
        explicit ListIndex(std::pmr::memory_resource* memory)
            : idPositions(memory)
            , elementPositions(memory)
        {
        }
        std::pmr::unordered_map<std::int64_t, std::size_t> idPositions;
        std::pmr::unordered_map<void const*, std::size_t> elementPositions;
    };

    template<typename Entry, typename Errors>
    static Status Register(std::vector<Entry>& entries, ListIndex<Entry>& index, Entry entry, Errors const& errors);
    template<typename Entry>
    static auto Get(std::vector<Entry> const& entries, ListIndex<Entry> const& index, std::int64_t id) -> decltype(Entry {}.element);
    template<typename Entry, typename Errors>
    static Status Unregister(std::vector<Entry>& entries, ListIndex<Entry>& index, void const* element, Errors const& errors);

    std::mutex registryMutex;
    std::vector<SourceEntry> sourceEntries;
    std::vector<LogicGateEntry> gateEntries;
    std::vector<OutputReaderEntry> readerEntries;
    std::vector<NodeEntry> nodeEntries;

    // The indexes' memory, apart from the elements'; used under `registryMutex` only.
    std::pmr::unsynchronized_pool_resource indexMemory;
    ListIndex<SourceEntry> sourceIndex { &indexMemory };
    ListIndex<LogicGateEntry> gateIndex { &indexMemory };
    ListIndex<OutputReaderEntry> readerIndex { &indexMemory };
    ListIndex<NodeEntry> nodeIndex { &indexMemory };
};

} // namespace zintorel::engine
