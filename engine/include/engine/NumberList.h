#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace zintorel::engine {

// A sorted list of small numbers (positions in the engine's lists, element numbers) in two words: a list
// of one number holds it in place, which is the case of nearly every node, net and element; a longer
// one lives in the `NumberLists` store that made it.
struct NumberList {
    std::uint32_t count { 0 };
    std::uint32_t data { 0 };
};

// The store of the lists longer than one number, and their operations. Lists are kept sorted.
class NumberLists {
public:
    std::span<std::uint32_t const> Items(NumberList const& list) const
    {
        if (list.count <= 1)
            return { &list.data, list.count };
        return { spilled[list.data].data(), list.count };
    }

    std::uint32_t Front(NumberList const& list) const { return list.count <= 1 ? list.data : spilled[list.data].front(); }
    std::uint32_t Back(NumberList const& list) const { return list.count <= 1 ? list.data : spilled[list.data].back(); }

    void InsertSorted(NumberList& list, std::uint32_t number)
    {
        if (list.count == 0) {
            list = { 1, number };
            return;
        }
        if (list.count == 1) {
            auto const slot = TakeSlot();
            auto& items = spilled[slot];
            items.assign({ std::min(list.data, number), std::max(list.data, number) });
            list = { 2, slot };
            return;
        }
        auto& items = spilled[list.data];
        items.insert(std::lower_bound(items.begin(), items.end(), number), number);
        ++list.count;
    }

    void EraseSorted(NumberList& list, std::uint32_t number)
    {
        if (list.count == 0)
            return;
        if (list.count == 1) {
            if (list.data == number)
                list = {};
            return;
        }
        auto& items = spilled[list.data];
        auto const at = std::lower_bound(items.begin(), items.end(), number);
        if (at == items.end() || *at != number)
            return;
        items.erase(at);
        --list.count;
        if (list.count == 1) {
            auto const slot = list.data;
            list = { 1, items.front() };
            ReleaseSlot(slot);
        }
    }

    // The list's greatest number, `last`, becomes `number` (a removal that moved the last record of a
    // list into the freed place).
    void MoveLastTo(NumberList& list, std::uint32_t last, std::uint32_t number)
    {
        if (list.count > 0 && Back(list) == last)
            EraseSorted(list, last);
        InsertSorted(list, number);
    }

    // The sorted union of two lists, into `into`; `from` is left empty.
    void Merge(NumberList& into, NumberList& from)
    {
        if (from.count == 0)
            return;
        std::vector<std::uint32_t> merged;
        merged.reserve(into.count + from.count);
        auto const a = Items(into);
        auto const b = Items(from);
        std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(merged));
        Clear(into);
        Clear(from);
        if (merged.size() == 1) {
            into = { 1, merged.front() };
            return;
        }
        auto const slot = TakeSlot();
        spilled[slot] = std::move(merged);
        into = { static_cast<std::uint32_t>(spilled[slot].size()), slot };
    }

    void Clear(NumberList& list)
    {
        if (list.count > 1)
            ReleaseSlot(list.data);
        list = {};
    }

private:
    std::uint32_t TakeSlot()
    {
        if (!freeSlots.empty()) {
            auto const slot = freeSlots.back();
            freeSlots.pop_back();
            return slot;
        }
        spilled.emplace_back();
        return static_cast<std::uint32_t>(spilled.size() - 1);
    }

    void ReleaseSlot(std::uint32_t slot)
    {
        spilled[slot].clear();
        spilled[slot].shrink_to_fit();
        freeSlots.push_back(slot);
    }

    std::vector<std::vector<std::uint32_t>> spilled;
    std::vector<std::uint32_t> freeSlots;
};

} // namespace zintorel::engine
