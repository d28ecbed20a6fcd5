#pragma once

#include "engine/Level.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace zintorel::engine {

// A map from input index to `Level`: what a receiver's `ApplyInputs` is given, one entry for each of its
// inputs that a node feeds. Setting an index that is present replaces its level. Holds two entries
// without allocating, which is every real receiver's case.
class InputLevels {
public:
    InputLevels() = default;
    InputLevels(std::initializer_list<std::pair<std::int64_t, Level>> entries)
    {
        for (auto const& [index, level] : entries)
            Set(index, level);
    }

    void Set(std::int64_t index, Level level)
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (inlineIndexes[i] == index) {
                inlineLevels[i] = level;
                return;
            }
        }
        for (auto& entry : overflowEntries) {
            if (entry.first == index) {
                entry.second = level;
                return;
            }
        }
        if (count < inlineCapacity) {
            inlineIndexes[count] = index;
            inlineLevels[count] = level;
            ++count;
        } else {
            overflowEntries.emplace_back(index, level);
        }
    }

    // The level of `index`, or nothing when the map has no entry for it.
    Level const* Find(std::int64_t index) const
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (inlineIndexes[i] == index)
                return &inlineLevels[i];
        }
        for (auto const& entry : overflowEntries) {
            if (entry.first == index)
                return &entry.second;
        }
        return nullptr;
    }

    // The level of `index`, `LevelUnknown` when the map has no entry for it.
    Level const& LevelAt(std::int64_t index) const
    {
        auto const* level = Find(index);
        return level != nullptr ? *level : LevelUnknown;
    }

    std::size_t Size() const { return count + overflowEntries.size(); }
    bool Empty() const { return Size() == 0; }

    bool operator==(InputLevels const& other) const
    {
        if (Size() != other.Size())
            return false;
        for (std::size_t i = 0; i < count; ++i) {
            auto const* level = other.Find(inlineIndexes[i]);
            if (level == nullptr || *level != inlineLevels[i])
                return false;
        }
        for (auto const& entry : overflowEntries) {
            auto const* level = other.Find(entry.first);
            if (level == nullptr || *level != entry.second)
                return false;
        }
        return true;
    }

private:
    static constexpr std::size_t inlineCapacity = 2;

    std::array<std::int64_t, inlineCapacity> inlineIndexes {};
    std::array<Level, inlineCapacity> inlineLevels {};
    std::size_t count { 0 };
    std::vector<std::pair<std::int64_t, Level>> overflowEntries {};
};

} // namespace zintorel::engine
