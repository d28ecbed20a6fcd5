#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace zintorel::engine::reference {

// A logic level: a short text. "L" is low, "H" is high and the empty text, the zero value, is unknown.
// Two levels are equal when their texts are equal; any other text is a level outside the table.
class Level {
public:
    Level() = default;
    explicit Level(std::string text)
        : text(std::move(text))
    {
    }

    std::string const& Text() const { return text; }

    // The level word of this level ("LOW", "HIGH", "UNKNOWN"), or the empty text for a level outside
    // `levelNames`. Takes no lock: the table never changes.
    std::string String() const;

    bool operator==(Level const&) const = default;

private:
    std::string text;
};

inline Level const LevelLow { "L" };
inline Level const LevelHigh { "H" };
inline Level const LevelUnknown {};

struct LevelName {
    std::string_view level;
    std::string_view word;
};

// The fixed table from level text to level word, in the order "L", "H", unknown. Constant-initialised,
// so it is complete before any engine operation can run, and only read afterwards.
inline constexpr std::array<LevelName, 3> levelNames { {
    { "L", "LOW" },
    { "H", "HIGH" },
    { "", "UNKNOWN" },
} };

} // namespace zintorel::engine::reference
