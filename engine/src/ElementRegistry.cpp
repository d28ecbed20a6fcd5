#include "engine/ElementRegistry.h"

#include "EngineError.h"

#include <string>
#include <string_view>

namespace zintorel::engine {

namespace {

struct KindErrors {
    std::string_view idTaken;
    std::string_view alreadyRegistered;
    std::string_view notRegistered;
    std::string_view word;
};

constexpr KindErrors sourceErrors { ErrorKind::SourceIdTaken, ErrorKind::SourceAlreadyRegistered, ErrorKind::SourceNotRegistered, "source" };
constexpr KindErrors gateErrors { ErrorKind::LogicGateIdTaken, ErrorKind::LogicGateAlreadyRegistered, ErrorKind::LogicGateNotRegistered, "logic gate" };
constexpr KindErrors readerErrors { ErrorKind::OutputReaderIdTaken, ErrorKind::OutputReaderAlreadyRegistered, ErrorKind::OutputReaderNotRegistered, "output reader" };
constexpr KindErrors nodeErrors { ErrorKind::NodeIdTaken, ErrorKind::NodeAlreadyRegistered, ErrorKind::NodeNotRegistered, "node" };

} // namespace

// The entry that a walk from the first entry would meet first decides: the one with the lower position;
// an entry that holds both the id and the element gives the id error.
template<typename Entry, typename Errors>
Status ElementRegistry::Register(std::vector<Entry>& entries, ListIndex<Entry>& index, Entry entry, Errors const& errors)
{
    auto const byId = index.idPositions.find(entry.id);
    auto const byElement = index.elementPositions.find(entry.element.get());
    bool const idHit = byId != index.idPositions.end();
    bool const elementHit = byElement != index.elementPositions.end();
    if (idHit && (!elementHit || byId->second <= byElement->second)) {
        return MakeError(errors.idTaken, "a " + std::string(errors.word) + " is already registered with id " + std::to_string(entry.id),
            ErrorFieldName::Id, entry.id);
    }
    if (elementHit)
        return MakeError(errors.alreadyRegistered, "this " + std::string(errors.word) + " is already registered");

    index.idPositions.emplace(entry.id, entries.size());
    index.elementPositions.emplace(entry.element.get(), entries.size());
    entries.push_back(std::move(entry));
    return {};
}

template<typename Entry>
auto ElementRegistry::Get(std::vector<Entry> const& entries, ListIndex<Entry> const& index, std::int64_t id) -> decltype(Entry {}.element)
{
    auto const found = index.idPositions.find(id);
    if (found == index.idPositions.end())
        return nullptr;
    return entries[found->second].element;
}

// Removes the entry of the element; the last entry moves into its place.
template<typename Entry, typename Errors>
Status ElementRegistry::Unregister(std::vector<Entry>& entries, ListIndex<Entry>& index, void const* element, Errors const& errors)
{
    auto const found = index.elementPositions.find(element);
    if (found == index.elementPositions.end())
        return MakeError(errors.notRegistered, "this " + std::string(errors.word) + " is not registered");
    auto const position = found->second;
    index.elementPositions.erase(found);
    index.idPositions.erase(entries[position].id);
    if (position + 1 != entries.size()) {
        entries[position] = std::move(entries.back());
        index.idPositions[entries[position].id] = position;
        index.elementPositions[entries[position].element.get()] = position;
    }
    entries.pop_back();
    return {};
}

Status ElementRegistry::RegisterSource(std::int64_t id, std::shared_ptr<Source> source)
{
    std::lock_guard lock(registryMutex);
    return Register(sourceEntries, sourceIndex, SourceEntry { id, std::move(source) }, sourceErrors);
}

Status ElementRegistry::RegisterLogicGate(std::int64_t id, std::shared_ptr<LogicGate> gate)
{
    std::lock_guard lock(registryMutex);
    return Register(gateEntries, gateIndex, LogicGateEntry { id, std::move(gate) }, gateErrors);
}

Status ElementRegistry::RegisterOutputReader(std::int64_t id, std::shared_ptr<OutputReader> reader)
{
    std::lock_guard lock(registryMutex);
    return Register(readerEntries, readerIndex, OutputReaderEntry { id, std::move(reader) }, readerErrors);
}

Status ElementRegistry::RegisterNode(std::int64_t id, std::shared_ptr<Node> node, std::int64_t netId)
{
    std::lock_guard lock(registryMutex);
    return Register(nodeEntries, nodeIndex, NodeEntry { id, std::move(node), netId }, nodeErrors);
}

std::shared_ptr<Source> ElementRegistry::GetSource(std::int64_t id)
{
    std::lock_guard lock(registryMutex);
    return Get(sourceEntries, sourceIndex, id);
}

std::shared_ptr<LogicGate> ElementRegistry::GetLogicGate(std::int64_t id)
{
    std::lock_guard lock(registryMutex);
    return Get(gateEntries, gateIndex, id);
}

std::shared_ptr<OutputReader> ElementRegistry::GetOutputReader(std::int64_t id)
{
    std::lock_guard lock(registryMutex);
    return Get(readerEntries, readerIndex, id);
}

std::shared_ptr<Node> ElementRegistry::GetNode(std::int64_t id)
{
    std::lock_guard lock(registryMutex);
    return Get(nodeEntries, nodeIndex, id);
}

Status ElementRegistry::UnregisterSource(Source const& source)
{
    std::lock_guard lock(registryMutex);
    return Unregister(sourceEntries, sourceIndex, &source, sourceErrors);
}

Status ElementRegistry::UnregisterLogicGate(LogicGate const& gate)
{
    std::lock_guard lock(registryMutex);
    return Unregister(gateEntries, gateIndex, &gate, gateErrors);
}

Status ElementRegistry::UnregisterOutputReader(OutputReader const& reader)
{
    std::lock_guard lock(registryMutex);
    return Unregister(readerEntries, readerIndex, &reader, readerErrors);
}

Status ElementRegistry::UnregisterNode(Node const& node)
{
    std::lock_guard lock(registryMutex);
    return Unregister(nodeEntries, nodeIndex, &node, nodeErrors);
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

} // namespace zintorel::engine
