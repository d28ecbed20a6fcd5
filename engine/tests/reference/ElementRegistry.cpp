/*
 * Keeps the elements in plain vectors of entries and finds them by scanning from the front, by id
 * in Get and by object identity in Unregister. Register refuses a repeated id or element, so both
 * searches have at most one match among entries added through it. Failures come from the errors
 * argument.
 */
#include "reference/ElementRegistry.h"

#include <engine/LogicGate.h>
#include <engine/Node.h>
#include <engine/OutputReader.h>
#include <engine/Source.h>

#include "EngineError.h"
#include "RegistryOperations.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zintorel::engine::reference {

namespace {

// The first entry that has the id or refers to the element decides; within one entry the id comes first.
template<typename Entry, typename Element, typename Errors>
Status CheckNew(std::vector<Entry> const& entries, std::int64_t id, Element const* element, Errors const& errors)
{
    // With entries 1:X and 2:Y, adding X under id 2 reports X as already registered, because entry
    // 1 matches by element before entry 2 is reached.
    for (auto const& entry : entries) {
        if (entry.id == id) {
            return errors.IdTaken(id);
        }
        if (entry.element.get() == element)
            return errors.AlreadyRegistered();
    }
    return {};
}

} // namespace

template<typename Entry, typename Element, typename Errors>
Status ElementRegistry::Register(std::vector<Entry>& entries, std::int64_t id, std::shared_ptr<Element> element, std::int64_t netId, Errors const& errors)
{
    // The check reads the raw pointer before the element is moved, and a refusal leaves the vector
    // untouched.
    ZINTOREL_RETURN_IF_ERROR(CheckNew(entries, id, element.get(), errors));
    // Only node entries store netId; for the other kinds it is dropped.
    if constexpr (std::is_same_v<Entry, NodeEntry>)
        entries.push_back(Entry { id, std::move(element), netId });
    else
        entries.push_back(Entry { id, std::move(element) });
    return {};
}

template<typename Entry>
decltype(Entry {}.element) ElementRegistry::Get(std::vector<Entry> const& entries, std::int64_t id)
{
    for (auto const& entry : entries) {
        if (entry.id == id)
            return entry.element;
    }
    return nullptr;
}

// Removes the first entry that refers to the element; the last entry moves into its place.
template<typename Entry, typename Element, typename Errors>
Status ElementRegistry::Unregister(std::vector<Entry>& entries, Element const* element, Errors const& errors)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].element.get() == element) {
            // Removing B from A, B, C, D leaves A, D, C. The last entry skips this step, as it
            // would be moved onto itself.
            if (i + 1 != entries.size())
                entries[i] = std::move(entries.back());
            entries.pop_back();
            return {};
        }
    }
    return errors.NotRegistered();
}

} // namespace zintorel::engine::reference

// Instantiated here because the template bodies above are defined in this source file.
template class zintorel::engine::RegistryFront<zintorel::engine::reference::ElementRegistry>;
