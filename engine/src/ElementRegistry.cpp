/*
 * Keeps the elements of one kind in a flat list of entries and finds them by id or by address.
 * While appended ids rise, the entries themselves are searched by halving; the first id out of
 * order, or the first removal, switches the list to `idPositions`. `Register` and `Unregister` do
 * their lookups before they touch an entry, so a refused call leaves the entries as they were.
 * Both indexes store positions, so whatever moves an entry must correct them in the same step.
 */
#include "engine/ElementRegistry.h"

#include "engine/LogicGate.h"
#include "engine/Node.h"
#include "engine/OutputReader.h"
#include "engine/Source.h"

#include "EngineError.h"
#include "RegistryOperations.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>

namespace zintorel::engine {

namespace {

// Compares what the two pointers own, not the addresses they hold: neither orders before the other
// exactly when both share ownership, even if they point to different objects. Two empty pointers
// count as the same owner.
template<typename A, typename B>
bool SameOwner(std::shared_ptr<A> const& a, std::shared_ptr<B> const& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

template<typename Element>
void ElementRegistry::List<Element>::Keep(std::shared_ptr<Element> const& element)
{
    if (!commonOwner && keptApart.empty()) {
        commonOwner = std::shared_ptr<void>(element, nullptr);
        return;
    }
    if (commonOwner && SameOwner(commonOwner, element))
        return;
    keptApart.emplace(element.get(), element);
}

template<typename Element>
std::shared_ptr<Element> ElementRegistry::List<Element>::Handle(Element* element) const
{
    if (!keptApart.empty()) {
        // An element with a handle of its own must get that one; the common owner is used only
        // when this search finds nothing.
        auto const found = keptApart.find(element);
        if (found != keptApart.end())
            return found->second;
    }
    return std::shared_ptr<Element>(commonOwner, element);
}

// Gives the position of the entry with that id, or -1. With ids 2, 5 and 9, a search for 6 stops
// at 9, which is not 6, so the result is -1.
template<typename Element>
std::int64_t ElementRegistry::List<Element>::Find(std::int64_t id) const
{
    if (idsRise) {
        auto const found = std::lower_bound(entries.begin(), entries.end(), id, [](auto const& entry, std::int64_t value) { return entry.id < value; });
        if (found == entries.end() || found->id != id)
            return -1;
        return found - entries.begin();
    }
    auto const found = idPositions.find(id);
    return found == idPositions.end() ? -1 : static_cast<std::int64_t>(found->second);
}

template<typename Element>
std::int64_t ElementRegistry::List<Element>::FindElement(void const* element)
{
    // The address index is made at the first search by address, so a list that is only appended to
    // and read by id never pays for it. From then on `Append` and `Remove` keep it complete.
    if (!indexed) {
        for (std::size_t position = 0; position < entries.size(); ++position)
            elementPositions.emplace(entries[position].element, position);
        indexed = true;
    }
    auto const found = elementPositions.find(element);
    return found == elementPositions.end() ? -1 : static_cast<std::int64_t>(found->second);
}

// From now on ids are found through `idPositions`: filled here with every entry's id, then kept complete
// by `Append` and `Remove`.
template<typename Element>
void ElementRegistry::List<Element>::StopRising()
{
    idsRise = false;
    for (std::size_t position = 0; position < entries.size(); ++position)
        idPositions.emplace(entries[position].id, position);
}

template<typename Element>
void ElementRegistry::List<Element>::Append(std::int64_t id, std::shared_ptr<Element> const& element, std::int64_t netId)
{
    auto const position = entries.size();
    // Equal ids end the rising order too, as the binary search needs strictly rising ids. With ids
    // 1, 2 and 5, appending 3 first indexes positions 0 to 2, and the new entry then adds id 3 at
    // position 3.
    if (idsRise && !entries.empty() && entries.back().id >= id)
        StopRising();
    if constexpr (std::is_same_v<Element, Node>)
        entries.push_back(RegistryEntry<Element> { id, element.get(), netId });
    else
        entries.push_back(RegistryEntry<Element> { id, element.get() });
    Keep(element);
    if (!idsRise)
        idPositions.emplace(id, position);
    if (indexed)
        elementPositions.emplace(element.get(), position);
}

template<typename Element>
void ElementRegistry::List<Element>::Remove(std::size_t position)
{
    (void)FindElement(nullptr); // makes the indexes
    // The last entry may move into the gap, which would break the rising order that the binary
    // search relies on.
    if (idsRise)
        StopRising();
    // A copy, because the slot may be overwritten below while the id and address are still needed.
    auto const removed = entries[position];
    elementPositions.erase(removed.element);
    idPositions.erase(removed.id);
    // The last entry fills the gap, so removal shifts no other entry but does not keep the list
    // order. When the removed entry is itself the last, this is skipped: it would put the entry
    // just erased back into both indexes.
    if (position + 1 != entries.size()) {
        entries[position] = entries.back();
        idPositions[entries[position].id] = position;
        elementPositions[entries[position].element] = position;
    }
    entries.pop_back();
    // The element's own handle, if it was kept apart, goes with its entry.
    keptApart.erase(removed.element);
}

// The entry that a walk from the first entry would meet first decides: the one with the lower position;
// an entry that holds both the id and the element gives the id error.
template<typename Element, typename Errors>
Status ElementRegistry::Register(List<Element>& list, std::int64_t id, std::shared_ptr<Element> element, std::int64_t netId, Errors const& errors)
{
    auto const byId = list.Find(id);
    auto const byElement = list.FindElement(element.get());
    // With the id at position 3 and the element at position 1, this test fails and the element's
    // error is returned instead.
    if (byId >= 0 && (byElement < 0 || byId <= byElement)) {
        return errors.IdTaken(id);
    }
    if (byElement >= 0)
        return errors.AlreadyRegistered();
    list.Append(id, element, netId);
    return {};
}

template<typename Element, typename Errors>
Status ElementRegistry::Unregister(List<Element>& list, void const* element, Errors const& errors)
{
    auto const position = list.FindElement(element);
    if (position < 0)
        return errors.NotRegistered();
    list.Remove(static_cast<std::size_t>(position));
    return {};
}

// Returns null when no entry has the id.
template<typename Element>
std::shared_ptr<Element> ElementRegistry::Get(List<Element> const& list, std::int64_t id)
{
    auto const position = list.Find(id);
    if (position < 0)
        return nullptr;
    return list.Handle(list.entries[static_cast<std::size_t>(position)].element);
}

// The copies come in list order, which after a removal need not be the order of registration.
template<typename Public, typename Element>
std::vector<Public> ElementRegistry::Copy(List<Element> const& list)
{
    std::vector<Public> copy;
    copy.reserve(list.entries.size());
    for (auto const& entry : list.entries) {
        if constexpr (std::is_same_v<Element, Node>)
            copy.push_back(Public { entry.id, list.Handle(entry.element), entry.netId });
        else
            copy.push_back(Public { entry.id, list.Handle(entry.element) });
    }
    return copy;
}

// The bodies of the templates above are visible only in this source file, so the instantiations
// have to stand here for other translation units to link against them.
template class RegistryFront<ElementRegistry>;

// The Simulator appends to and reads the lists itself.
template class ElementRegistry::List<Source>;
template class ElementRegistry::List<LogicGate>;
template class ElementRegistry::List<OutputReader>;
template class ElementRegistry::List<Node>;

} // namespace zintorel::engine
