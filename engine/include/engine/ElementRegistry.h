#pragma once

#include "engine/RegistryFront.h"

#include <zintorel/Result.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace zintorel::engine {

// An entry as a registry list holds it: the id and the element's address; a node's entry also its net id.
template<typename Element>
struct RegistryEntry {
    std::int64_t id { 0 };
    Element* element { nullptr };
};

template<>
struct RegistryEntry<Node> {
    std::int64_t id { 0 };
    Node* element { nullptr };
    std::int64_t netId { 0 };
};

// The created elements of each kind, in registration order, found by id. The first entry that matches
// wins; a removal moves the list's last entry into the freed place. Uniqueness of ids is enforced within
// one list only.
//
// The lists hold the elements by address, beside their ids, and keep the elements alive: elements that
// share one owner (the engine's element storage) cost nothing more; others are kept by their own handle.
// While a list's ids rise from entry to entry, as the engine's always do, a look-up by id is a binary
// search; otherwise, and to find an element's entry, an index is made when first needed and kept up to
// date from then on. So every answer is that of a walk from the first entry, without the walk.
class ElementRegistry final : public RegistryFront<ElementRegistry> {
public:
    ElementRegistry() = default;
    ElementRegistry(ElementRegistry const&) = delete;
    ElementRegistry& operator=(ElementRegistry const&) = delete;

private:
    // The `Simulator` appends the elements that it creates, walks `nodeEntries` and rewrites `netId`
    // values itself, under the engine lock.
    friend class Simulator;
    friend RegistryFront;

    template<typename Element>
    class List {
    public:
        std::vector<RegistryEntry<Element>> entries;

        std::shared_ptr<Element> Handle(Element* element) const;
        std::int64_t Find(std::int64_t id) const; // the position, or -1
        std::int64_t FindElement(void const* element); // the position, or -1
        // Appends without the tests: for an element and an id that no entry can hold yet.
        void Append(std::int64_t id, std::shared_ptr<Element> const& element, std::int64_t netId = 0);
        void Remove(std::size_t position);

    private:
        void Keep(std::shared_ptr<Element> const& element);
        void StopRising();

        bool idsRise { true };
        std::shared_ptr<void> commonOwner;
        std::unordered_map<void const*, std::shared_ptr<Element>> keptApart;
        bool indexed { false };
        std::unordered_map<std::int64_t, std::size_t> idPositions;
        std::unordered_map<void const*, std::size_t> elementPositions;
    };

    template<typename Element, typename Errors>
    static Status Register(List<Element>& list, std::int64_t id, std::shared_ptr<Element> element, std::int64_t netId, Errors const& errors);
    template<typename Element, typename Errors>
    static Status Unregister(List<Element>& list, void const* element, Errors const& errors);
    template<typename Element>
    static std::shared_ptr<Element> Get(List<Element> const& list, std::int64_t id);
    template<typename Public, typename Element>
    static std::vector<Public> Copy(List<Element> const& list);

    std::mutex registryMutex;
    List<Source> sourceEntries;
    List<LogicGate> gateEntries;
    List<OutputReader> readerEntries;
    List<Node> nodeEntries;
};

} // namespace zintorel::engine
