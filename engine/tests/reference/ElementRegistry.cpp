#include "reference/ElementRegistry.h"

#include <engine/LogicGate.h>
#include <engine/Node.h>
#include <engine/OutputReader.h>
#include <engine/Source.h>

#include "EngineError.h"

#include <string>
#include <string_view>

namespace zintorel::engine::reference {

namespace {

// The first entry that has the id or refers to the element decides; within one entry the id comes first.
template<typename Entry, typename Element>
Status CheckNew(std::vector<Entry> const& entries, std::int64_t id, Element const* element, KindErrors const& errors)
{
    for (auto const& entry : entries) {
        if (entry.id == id) {
            return errors.IdTaken(id);
        }
        if (entry.element.get() == element)
            return errors.AlreadyRegistered();
    }
    return {};
}

// Appends the entry unless an entry has its id or its element.
template<typename Entry>
Status Add(std::vector<Entry>& entries, Entry entry, KindErrors const& errors)
{
    ZINTOREL_RETURN_IF_ERROR(CheckNew(entries, entry.id, entry.element.get(), errors));
    entries.push_back(std::move(entry));
    return {};
}

template<typename Entry>
auto Find(std::vector<Entry> const& entries, std::int64_t id) -> decltype(Entry {}.element)
{
    for (auto const& entry : entries) {
        if (entry.id == id)
            return entry.element;
    }
    return nullptr;
}

// Removes the first entry that refers to the element; the last entry moves into its place.
template<typename Entry, typename Element>
Status Remove(std::vector<Entry>& entries, Element const& element, KindErrors const& errors)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].element.get() == &element) {
            if (i + 1 != entries.size())
                entries[i] = std::move(entries.back());
            entries.pop_back();
            return {};
        }
    }
    return errors.NotRegistered();
}

} // namespace

Status ElementRegistry::RegisterSource(std::int64_t id, std::shared_ptr<Source> source)
{
    std::lock_guard lock(registryMutex);
    return Add(sourceEntries, SourceEntry { id, std::move(source) }, sourceErrors);
}

Status ElementRegistry::RegisterLogicGate(std::int64_t id, std::shared_ptr<LogicGate> gate)
{
    std::lock_guard lock(registryMutex);
    return Add(gateEntries, LogicGateEntry { id, std::move(gate) }, gateErrors);
}

Status ElementRegistry::RegisterOutputReader(std::int64_t id, std::shared_ptr<OutputReader> reader)
{
    std::lock_guard lock(registryMutex);
    return Add(readerEntries, OutputReaderEntry { id, std::move(reader) }, readerErrors);
}

Status ElementRegistry::RegisterNode(std::int64_t id, std::shared_ptr<Node> node, std::int64_t netId)
{
    std::lock_guard lock(registryMutex);
    return Add(nodeEntries, NodeEntry { id, std::move(node), netId }, nodeErrors);
}

std::shared_ptr<Source> ElementRegistry::GetSource(std::int64_t id)
{
    std::lock_guard lock(registryMutex);
    return Find(sourceEntries, id);
}

std::shared_ptr<LogicGate> ElementRegistry::GetLogicGate(std::int64_t id)
{
    std::lock_guard lock(registryMutex);
    return Find(gateEntries, id);
}

std::shared_ptr<OutputReader> ElementRegistry::GetOutputReader(std::int64_t id)
{
    std::lock_guard lock(registryMutex);
    return Find(readerEntries, id);
}

std::shared_ptr<Node> ElementRegistry::GetNode(std::int64_t id)
{
    std::lock_guard lock(registryMutex);
    return Find(nodeEntries, id);
}

Status ElementRegistry::UnregisterSource(Source const& source)
{
    std::lock_guard lock(registryMutex);
    return Remove(sourceEntries, source, sourceErrors);
}

Status ElementRegistry::UnregisterLogicGate(LogicGate const& gate)
{
    std::lock_guard lock(registryMutex);
    return Remove(gateEntries, gate, gateErrors);
}

Status ElementRegistry::UnregisterOutputReader(OutputReader const& reader)
{
    std::lock_guard lock(registryMutex);
    return Remove(readerEntries, reader, readerErrors);
}

Status ElementRegistry::UnregisterNode(Node const& node)
{
    std::lock_guard lock(registryMutex);
    return Remove(nodeEntries, node, nodeErrors);
}

std::vector<SourceEntry> ElementRegistry::SourceEntries()
{
    std::lock_guard lock(registryMutex);
    return sourceEntries;
}

std::vector<LogicGateEntry> ElementRegistry::GateEntries()
{
    std::lock_guard lock(registryMutex);
    return gateEntries;
}

std::vector<OutputReaderEntry> ElementRegistry::ReaderEntries()
{
    std::lock_guard lock(registryMutex);
    return readerEntries;
}

std::vector<NodeEntry> ElementRegistry::NodeEntries()
{
    std::lock_guard lock(registryMutex);
    return nodeEntries;
}

} // namespace zintorel::engine::reference
