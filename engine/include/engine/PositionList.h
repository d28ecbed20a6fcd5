/*
 * Keeps a short run of ascending numbers in a two-item buffer that shares its bytes with a heap
 * pointer and capacity, the onHeap bit telling which of the two is live. Element access goes
 * through Data(), and additions first call Reserve, which moves the items to a heap array when
 * they no longer fit. Lookups for insertion and removal are binary searches, so they depend on the
 * items being in order.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace zintorel::engine {

// A sorted list of positions in one of the engine's lists, kept inside the object while it holds two or
// fewer (the case of nearly every node, net and element), so that following an index touches no
// further memory. Three words in all.
class PositionList {
public:
    PositionList() = default;
    PositionList(std::initializer_list<std::size_t> positions)
    {
        // Appends in the order given, without sorting, so the positions must already ascend.
        for (auto const position : positions)
            push_back(position);
    }
    PositionList(PositionList const& other) { *this = other; }
    PositionList& operator=(PositionList const& other)
    {
        if (this == &other)
            return *this;
        // With the count at zero, a growing Reserve copies none of the old items, which are about
        // to be overwritten.
        count = 0;
        Reserve(other.count);
        std::copy(other.begin(), other.end(), Data());
        count = other.count;
        return *this;
    }
    PositionList(PositionList&& other) noexcept { *this = std::move(other); }
    PositionList& operator=(PositionList&& other) noexcept
    {
        if (this == &other)
            return *this;
        Release();
        storage = other.storage;
        count = other.count;
        onHeap = other.onHeap;
        other.count = 0;
        // The array now belongs to this list; clearing the flag keeps the other's destructor from
        // freeing it too.
        other.onHeap = 0;
        other.storage.heap = { nullptr, 0 };
        return *this;
    }
    ~PositionList() { Release(); }

    std::size_t const* begin() const { return Data(); }
    std::size_t const* end() const { return Data() + count; }
    std::reverse_iterator<std::size_t const*> rbegin() const { return std::reverse_iterator(end()); }
    std::reverse_iterator<std::size_t const*> rend() const { return std::reverse_iterator(begin()); }
    std::size_t size() const { return Count(); }
    bool empty() const { return Count() == 0; }
    std::size_t front() const { return Data()[0]; }
    std::size_t back() const { return Data()[Count() - 1]; }
    std::size_t operator[](std::size_t i) const { return Data()[i]; }

    // Appends without a search: the position must not be less than the last one, or later binary
    // searches go astray.
    void push_back(std::size_t position)
    {
        Reserve(Count() + 1);
        Data()[Count()] = position;
        ++count;
    }
    // The list must not be empty, as the count would wrap. A heap array is kept even when two or
    // fewer items remain.
    void pop_back() { --count; }
    void clear()
    {
        Release();
        count = 0;
    }

    // Keeps the list sorted.
    void InsertSorted(std::size_t position)
    {
        // May move the items, so the data pointer is taken only afterwards.
        Reserve(Count() + 1);
        auto* data = Data();
        auto* at = std::lower_bound(data, data + Count(), position);
        std::memmove(at + 1, at, static_cast<std::size_t>(data + Count() - at) * sizeof(std::size_t));
        *at = position;
        ++count;
    }
    // Removes one occurrence; an absent position changes nothing.
    void EraseSorted(std::size_t position)
    {
        auto* data = Data();
        auto* at = std::lower_bound(data, data + Count(), position);
        if (at == data + Count() || *at != position)
            return;
        std::memmove(at, at + 1, static_cast<std::size_t>(data + Count() - at - 1) * sizeof(std::size_t));
        --count;
    }

    void Reserve(std::size_t wanted)
    {
        if (wanted <= Capacity())
            return;
        // Doubling keeps repeated appends cheap: a third item gives max(3, 4) = 4 places, while
        // copying seven into an inline list gives exactly 7.
        auto const grown = std::max<std::size_t>(wanted, Capacity() * 2);
        auto* fresh = new std::size_t[grown];
        // Must precede Release, which overwrites the inline items as well as freeing a heap array.
        std::copy(Data(), Data() + Count(), fresh);
        Release();
        storage.heap = { fresh, grown };
        onHeap = 1;
    }

private:
    static constexpr std::size_t inlineCapacity = 2;

    std::size_t Count() const { return count; }
    std::size_t Capacity() const { return onHeap ? storage.heap.capacity : inlineCapacity; }
    std::size_t* Data() { return onHeap ? storage.heap.items : storage.inlineItems; }
    std::size_t const* Data() const { return onHeap ? storage.heap.items : storage.inlineItems; }
    // Leaves the count untouched: Reserve relies on that, and other callers set it themselves.
    void Release()
    {
        if (onHeap)
            delete[] storage.heap.items;
        onHeap = 0;
        storage.heap = { nullptr, 0 };
    }

    union Storage {
        std::size_t inlineItems[inlineCapacity];
        struct {
            std::size_t* items;
            std::size_t capacity;
        } heap;
    };
    Storage storage { .heap = { nullptr, 0 } };
    std::size_t count : 63 { 0 };
    std::size_t onHeap : 1 { 0 };
};

} // namespace zintorel::engine
