#include <engine/IdSequence.h>
#include <engine/Level.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

namespace zintorel::engine {
namespace {

TEST(LevelTest, StringGivesTheLevelWordOrNothingOutsideTheTable)
{
    struct Case {
        Level level;
        std::string word;
    };
    std::vector<Case> const cases {
        { LevelLow, "LOW" },
        { LevelHigh, "HIGH" },
        { LevelUnknown, "UNKNOWN" },
        { Level { "X" }, "" },
        { Level { "l" }, "" },
        { Level { "HIGH" }, "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.level.String(), c.word) << "level '" << c.level.Text() << "'";
}

TEST(LevelTest, TableHoldsTheThreeRowsInOrderAndUnknownIsTheZeroValue)
{
    ASSERT_EQ(levelNames.size(), 3u);
    EXPECT_EQ(levelNames[0].level, "L");
    EXPECT_EQ(levelNames[1].level, "H");
    EXPECT_EQ(levelNames[2].level, "");
    EXPECT_EQ(Level {}, LevelUnknown);
    EXPECT_NE(LevelLow, LevelHigh);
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
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                taken[t].push_back(sequence->Next());
        });
    }
    for (auto& worker : workers)
        worker.join();
    std::set<std::int64_t> all;
    for (auto const& ids : taken)
        all.insert(ids.begin(), ids.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(threads * perThread));
    EXPECT_EQ(*all.begin(), 0);
    EXPECT_EQ(*all.rbegin(), threads * perThread - 1);
}

} // namespace
} // namespace zintorel::engine
