/*
 * Exercises a sorted list of positions, first by random changes compared with a std::set after
 * every step, then by a short fixed sequence of edits at both ends.
 */
#include <engine/PositionList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace zintorel::engine {
namespace {

std::vector<std::size_t> Items(PositionList const& list)
{
    return { list.begin(), list.end() };
}

// Random sorted inserts and erases across the move from inline storage to the heap and back, checked
// against a std::set, with copies and moves along the way.
TEST(PositionListTest, StaysSortedAcrossInlineAndHeapStorage)
{
    // The fixed seed repeats the same steps on every run, so a reported step number can be
    // reproduced.
    std::mt19937_64 random(7);
    PositionList list;
    std::set<std::size_t> expected;
    for (int step = 0; step < 4000; ++step) {
        auto const position = static_cast<std::size_t>(random() % 40);
        // The set changes first and decides what the list is told. A position it already holds
        // fails the insert and falls through to the erase, so InsertSorted gets no duplicates and
        // EraseSorted only positions that are held.
        if (random() % 3 != 0 && expected.insert(position).second)
            list.InsertSorted(position);
        else if (expected.erase(position) == 1)
            list.EraseSorted(position);
        // The contents pass through a copy, a move and an assignment back, so the comparison below
        // covers all three.
        if (step % 97 == 0) {
            PositionList copy = list;
            PositionList moved = std::move(copy);
            list = moved;
        }
        ASSERT_EQ(Items(list), std::vector<std::size_t>(expected.begin(), expected.end())) << "step " << step;
        if (!expected.empty()) {
            ASSERT_EQ(list.front(), *expected.begin());
            ASSERT_EQ(list.back(), *expected.rbegin());
        }
    }
}

TEST(PositionListTest, AppendsPopsAndErasesOnlyWhatItHolds)
{
    PositionList list { 1, 4 };
    list.push_back(9);
    list.push_back(12);
    EXPECT_EQ(Items(list), std::vector<std::size_t>({ 1, 4, 9, 12 }));
    // 5 is not in the list, so the erase changes nothing.
    list.EraseSorted(5);
    EXPECT_EQ(list.size(), 4u);
    list.pop_back();
    list.EraseSorted(1);
    EXPECT_EQ(Items(list), std::vector<std::size_t>({ 4, 9 }));
    EXPECT_EQ(std::vector<std::size_t>(list.rbegin(), list.rend()), std::vector<std::size_t>({ 9, 4 }));
    PositionList moved = std::move(list);
    // The list must be empty after the move, not merely in some valid state.
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Items(moved), std::vector<std::size_t>({ 4, 9 }));
    moved.clear();
    EXPECT_TRUE(moved.empty());
}

} // namespace
} // namespace zintorel::engine
