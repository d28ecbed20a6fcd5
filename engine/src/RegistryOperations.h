/*
 * Gives a registry its locked front: an operation takes `registryMutex`, then hands the entry list
 * of one element kind to the registry's static `Register`, `Get`, `Unregister` or `Copy`. Those
 * helpers do no locking through this front, so the lock has to be held until their result is
 * built. Code that needs the engine mutex as well takes that one first, as `Simulator::LinkNodes`
 * does; the opposite order could deadlock against it.
 */
#pragma once

// The definitions of RegistryFront's operations, for the files that instantiate it beside a registry.

#include "engine/RegistryFront.h"

#include "EngineError.h"

#include <mutex>
#include <utility>

namespace zintorel::engine {

template<typename Registry>
Status RegistryFront<Registry>::RegisterSource(std::int64_t id, std::shared_ptr<Source> source)
{
    std::lock_guard lock(Self().registryMutex);
    // The 0 fills the net id argument, which has a meaning for nodes only; `sourceErrors` selects
    // the errors reported for this kind.
    return Registry::Register(Self().sourceEntries, id, std::move(source), 0, sourceErrors);
}

template<typename Registry>
Status RegistryFront<Registry>::RegisterLogicGate(std::int64_t id, std::shared_ptr<LogicGate> gate)
{
    std::lock_guard lock(Self().registryMutex);
    return Registry::Register(Self().gateEntries, id, std::move(gate), 0, gateErrors);
}

template<typename Registry>
Status RegistryFront<Registry>::RegisterOutputReader(std::int64_t id, std::shared_ptr<OutputReader> reader)
{
    std::lock_guard lock(Self().registryMutex);
    return Registry::Register(Self().readerEntries, id, std::move(reader), 0, readerErrors);
}

template<typename Registry>
Status RegistryFront<Registry>::RegisterNode(std::int64_t id, std::shared_ptr<Node> node, std::int64_t netId)
{
    std::lock_guard lock(Self().registryMutex);
    // Nodes alone pass a real net id. It is not fixed for good: `LinkNodes` rewrites it in the
    // entries when two nets merge.
    return Registry::Register(Self().nodeEntries, id, std::move(node), netId, nodeErrors);
}

template<typename Registry>
std::shared_ptr<Source> RegistryFront<Registry>::GetSource(std::int64_t id)
{
    std::lock_guard lock(Self().registryMutex);
    // The handle is returned by value and shares ownership, so the source stays alive for the
    // caller after the lock is released, even if it is unregistered meanwhile.
    return Registry::Get(Self().sourceEntries, id);
}

template<typename Registry>
std::shared_ptr<LogicGate> RegistryFront<Registry>::GetLogicGate(std::int64_t id)
{
    std::lock_guard lock(Self().registryMutex);
    return Registry::Get(Self().gateEntries, id);
}

template<typename Registry>
std::shared_ptr<OutputReader> RegistryFront<Registry>::GetOutputReader(std::int64_t id)
{
    std::lock_guard lock(Self().registryMutex);
    return Registry::Get(Self().readerEntries, id);
}

template<typename Registry>
std::shared_ptr<Node> RegistryFront<Registry>::GetNode(std::int64_t id)
{
    std::lock_guard lock(Self().registryMutex);
    return Registry::Get(Self().nodeEntries, id);
}

template<typename Registry>
Status RegistryFront<Registry>::UnregisterSource(Source const& source)
{
    std::lock_guard lock(Self().registryMutex);
    // The entry is looked up by the object's address, not by its id, so a copy of a registered
    // source would not match.
    return Registry::Unregister(Self().sourceEntries, &source, sourceErrors);
}

template<typename Registry>
Status RegistryFront<Registry>::UnregisterLogicGate(LogicGate const& gate)
{
    std::lock_guard lock(Self().registryMutex);
    return Registry::Unregister(Self().gateEntries, &gate, gateErrors);
}

template<typename Registry>
Status RegistryFront<Registry>::UnregisterOutputReader(OutputReader const& reader)
{
    std::lock_guard lock(Self().registryMutex);
    return Registry::Unregister(Self().readerEntries, &reader, readerErrors);
}

template<typename Registry>
Status RegistryFront<Registry>::UnregisterNode(Node const& node)
{
    std::lock_guard lock(Self().registryMutex);
    return Registry::Unregister(Self().nodeEntries, &node, nodeErrors);
}

template<typename Registry>
std::vector<SourceEntry> RegistryFront<Registry>::SourceEntries()
{
    std::lock_guard lock(Self().registryMutex);
    // The caller gets its own vector and can walk it without the lock; later registrations do not
    // show up in it.
    return Registry::template Copy<SourceEntry>(Self().sourceEntries);
}

template<typename Registry>
std::vector<LogicGateEntry> RegistryFront<Registry>::GateEntries()
{
    std::lock_guard lock(Self().registryMutex);
    return Registry::template Copy<LogicGateEntry>(Self().gateEntries);
}

template<typename Registry>
std::vector<OutputReaderEntry> RegistryFront<Registry>::ReaderEntries()
{
    std::lock_guard lock(Self().registryMutex);
    return Registry::template Copy<OutputReaderEntry>(Self().readerEntries);
}

template<typename Registry>
std::vector<NodeEntry> RegistryFront<Registry>::NodeEntries()
{
    std::lock_guard lock(Self().registryMutex);
    // `LinkNodes` changes net ids under this same mutex, so the copy shows a merge of two nets
    // either whole or not at all.
    return Registry::template Copy<NodeEntry>(Self().nodeEntries);
}

} // namespace zintorel::engine
