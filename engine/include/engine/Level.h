#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zintorel::engine {

struct LevelTable;

// A logic level: one of three values, one byte. Low is "L", high is "H" and unknown, the zero value, is the
// empty text. Only the level table below makes levels; everyone else copies its three constants.
class Level {
public:
    constexpr Level() = default;

    // The level's text: "L", "H" or the empty text.
    constexpr std::string_view Text() const { return texts[static_cast<std::size_t>(value)]; }

    // The level word of this level ("LOW", "HIGH", "UNKNOWN") from `levelNames`. Takes no lock: the table
    // never changes.
    std::string String() const;

    constexpr bool operator==(Level const&) const = default;

    // The level's row in a table of three, for tables indexed by level: 0 unknown, 1 low, 2 high.
    constexpr std::size_t Index() const { return static_cast<std::size_t>(value); }

private:
    friend struct LevelTable;

    enum class Value : std::uint8_t { Unknown,
        Low,
        High };
    static constexpr std::array<std::string_view, 3> texts { "", "L", "H" };

    constexpr explicit Level(Value value)
        : value(value)
    {
    }

    Value value { Value::Unknown };
};

struct LevelName {
    Level level;
    std::string_view text;
    std::string_view word;
};

// The fixed table of the three levels with their texts and level words, in the order "L", "H",
// unknown. Constant-initialised, so it is complete before any engine operation can run, and only read
// afterwards.
struct LevelTable {
    static constexpr Level low { Level::Value::Low };
    static constexpr Level high { Level::Value::High };
    static constexpr Level unknown { Level::Value::Unknown };
};

inline constexpr Level LevelLow = LevelTable::low;
inline constexpr Level LevelHigh = LevelTable::high;
inline constexpr Level LevelUnknown = LevelTable::unknown;

inline constexpr std::array<LevelName, 3> levelNames { {
    { LevelLow, "L", "LOW" },
    { LevelHigh, "H", "HIGH" },
    { LevelUnknown, "", "UNKNOWN" },
} };

} // namespace zintorel::engine
