/*
 * Pins the texts, words and table order of the three levels, and the numbering of the id sequence.
 * The level tests compare constants and need no set-up. The sequence tests each start a new
 * sequence, first from one thread and then from eight at once.
 */
#include <engine/IdSequence.h>
#include <engine/Level.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <type_traits>
#include <vector>

namespace zintorel::engine {
namespace {

TEST(LevelTest, ThreeSmallValuesWithTheirTextsAndWords)
{
    struct Case {
        Level level;
        std::string_view text;
        std::string word;
    };
    std::vector<Case> const cases {
        { LevelLow, "L", "LOW" },
        { LevelHigh, "H", "HIGH" },
        { LevelUnknown, "", "UNKNOWN" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.level.Text(), c.text);
        EXPECT_EQ(c.level.String(), c.word) << "level '" << c.level.Text() << "'";
    }
    static_assert(sizeof(Level) == 1);
    static_assert(std::is_trivially_copyable_v<Level>);
}

TEST(LevelTest, TableHoldsTheThreeRowsInOrderAndUnknownIsTheZeroValue)
{
    ASSERT_EQ(levelNames.size(), 3u);
    EXPECT_EQ(levelNames[0].text, "L");
    EXPECT_EQ(levelNames[1].text, "H");
    EXPECT_EQ(levelNames[2].text, "");
    EXPECT_EQ(levelNames[0].level, LevelLow);
    EXPECT_EQ(levelNames[1].level, LevelHigh);
    EXPECT_EQ(levelNames[2].level, LevelUnknown);
    // A value-initialized Level is the unknown one, although its row stands last in the table.
    EXPECT_EQ(Level {}, LevelUnknown);
    EXPECT_NE(LevelLow, LevelHigh);
    EXPECT_NE(LevelLow, LevelUnknown);
}

TEST(IdSequenceTest, HandsOutConsecutiveIdsFromZero)
{
    auto sequence = NewIdSequence();
    for (std::int64_t expected = 0; expected < 5; ++expected)
        EXPECT_EQ(sequence->Next(), expected);
}

TEST(IdSequenceTest, ConcurrentCallersNeverShareAnId)
{
    auto sequence = NewIdSequence();
    constexpr int threads = 8;
    constexpr int perThread = 2000;
    std::vector<std::vector<std::int64_t>> taken(threads);
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (int t = 0; t < threads; ++t) {
        // Each worker appends only to its own vector, and t is captured by value because the loop
        // goes on changing it. The sequence is thus the only object the threads contend for.
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                taken[t].push_back(sequence->Next());
        });
    }
    for (auto& worker : workers)
        worker.join();
    // The set drops duplicates, so 16,000 distinct ids with lowest 0 and highest 15,999 also prove
    // that no number was skipped.
    std::set<std::int64_t> all;
    for (auto const& ids : taken)
        all.insert(ids.begin(), ids.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(threads * perThread));
    EXPECT_EQ(*all.begin(), 0);
    EXPECT_EQ(*all.rbegin(), threads * perThread - 1);
}

} // namespace
} // namespace zintorel::engine
