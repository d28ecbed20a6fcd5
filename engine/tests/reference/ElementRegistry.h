#pragma once

#include <engine/LogicGateEntry.h>
#include <engine/NodeEntry.h>
#include <engine/OutputReaderEntry.h>
#include <engine/RegistryFront.h>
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
class ElementRegistry final : public engine::RegistryFront<ElementRegistry> {
public:
    ElementRegistry() = default;
    ElementRegistry(ElementRegistry const&) = delete;
    ElementRegistry& operator=(ElementRegistry const&) = delete;

private:
    // The `Simulator` walks `nodeEntries` and rewrites `netId` values itself, under the engine lock.
    friend class Simulator;
    friend RegistryFront;

    // The steps on one list, walked from its first entry.
    template<typename Entry, typename Element, typename Errors>
    static Status Register(std::vector<Entry>& entries, std::int64_t id, std::shared_ptr<Element> element, std::int64_t netId, Errors const& errors);
    template<typename Entry>
    static decltype(Entry {}.element) Get(std::vector<Entry> const& entries, std::int64_t id);
    template<typename Entry, typename Element, typename Errors>
    static Status Unregister(std::vector<Entry>& entries, Element const* element, Errors const& errors);
    template<typename Public>
    static std::vector<Public> Copy(std::vector<Public> const& entries) { return entries; }

    std::mutex registryMutex;
    std::vector<SourceEntry> sourceEntries;
    std::vector<LogicGateEntry> gateEntries;
    std::vector<OutputReaderEntry> readerEntries;
    std::vector<NodeEntry> nodeEntries;
};

} // namespace zintorel::engine::reference
