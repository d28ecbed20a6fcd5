#include "BackendCalls.h"

#include <backend/Ticker.h>

#include <gmock/gmock.h>

#include <fmt/format.h>

namespace zintorel::app {
namespace {

using testing::Call;
using testing::CallForId;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

struct Toggle {
    std::string level;
    std::int64_t atMs;
};

// Reads the sources' levels every millisecond and records each change with its time since `start`, until
// every source has changed `count` times or ten seconds have passed.
std::vector<std::vector<Toggle>> ObserveToggles(Backend& backend, std::vector<std::int64_t> const& sources, Clock::time_point start, std::size_t count)
{
    std::vector<std::vector<Toggle>> toggles(sources.size());
    std::vector<std::string> last(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i)
        last[i] = Call(backend, "ReadSourceState", fmt::format("[{}]", sources[i]));
    auto const deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        bool complete = true;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            auto const level = Call(backend, "ReadSourceState", fmt::format("[{}]", sources[i]));
            if (level != last[i]) {
                toggles[i].push_back({ level, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count() });
                last[i] = level;
            }
            complete = complete && toggles[i].size() >= count;
        }
        if (complete)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return toggles;
}

// Toggle k (from 1) falls due k half periods after the association: never earlier, and late by no more than
// a generous bound, since lateness does not add up over the ticks.
void ExpectRhythm(std::vector<Toggle> const& toggles, std::int64_t halfPeriodMs, std::size_t count)
{
    constexpr std::int64_t lateBoundMs = 250;
    ASSERT_GE(toggles.size(), count);
    for (std::size_t k = 1; k <= count; ++k) {
        auto const& toggle = toggles[k - 1];
        EXPECT_EQ(toggle.level, k % 2 == 1 ? R"("HIGH")" : R"("LOW")") << "toggle " << k;
        auto const due = static_cast<std::int64_t>(k) * halfPeriodMs;
        EXPECT_GE(toggle.atMs, due - 1) << "toggle " << k << " of half period " << halfPeriodMs;
        EXPECT_LE(toggle.atMs, due + lateBoundMs) << "toggle " << k << " of half period " << halfPeriodMs;
    }
}

TEST(PulseSources, ToggleEveryHalfPeriodEachOnItsOwnThread)
{
    auto backend = NewBackend();
    std::vector<std::int64_t> const sources { CallForId(*backend, "CreateSource"), CallForId(*backend, "CreateSource"), CallForId(*backend, "CreateSource") };
    auto const start = Clock::now();
    EXPECT_EQ(Call(*backend, "AssociateClockSource", fmt::format("[{}, 200]", sources[0])), "null");
    EXPECT_EQ(Call(*backend, "AssociateClockSource", fmt::format("[{}, 201]", sources[1])), "null");
    EXPECT_EQ(Call(*backend, "AssociateClockSource", fmt::format("[{}, 1000]", sources[2])), "null");
    auto const toggles = ObserveToggles(*backend, sources, start, 3);
    ExpectRhythm(toggles[0], 100, 3);
    ExpectRhythm(toggles[1], 100, 3);
    ExpectRhythm(toggles[2], 500, 3);
}

TEST(PulseSources, ReassociationStopsTheOldThreadAndStartsFromLow)
{
    auto backend = NewBackend();
    auto const source = CallForId(*backend, "CreateSource");
    EXPECT_EQ(Call(*backend, "AssociateClockSource", fmt::format("[{}, 1000]", source)), "null");
    ASSERT_TRUE(testing::WaitFor([&] { return Call(*backend, "ReadSourceState", fmt::format("[{}]", source)) == R"("HIGH")"; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // about 700 ms after the first call

    auto const again = Clock::now();
    EXPECT_EQ(Call(*backend, "AssociateClockSource", fmt::format("[{}, 400]", source)), "null");
    // The old thread would drive LOW about 300 ms from here; the new one drives HIGH at 200 ms (no
    // change) and LOW at 400 ms.
    auto const toggles = ObserveToggles(*backend, { source }, again, 2)[0];
    ASSERT_GE(toggles.size(), 2U);
    EXPECT_EQ(toggles[0].level, R"("LOW")");
    EXPECT_GE(toggles[0].atMs, 399);
    EXPECT_LE(toggles[0].atMs, 400 + 250);
    EXPECT_EQ(toggles[1].level, R"("HIGH")");
    EXPECT_GE(toggles[1].atMs, 599);
}

TEST(PulseSources, PeriodsOutsideTheTimersRangeAreRefusedAndChangeNothing)
{
    auto backend = NewBackend();
    auto const source = CallForId(*backend, "CreateSource");
    auto const tooShort = Dispatch(*backend, 0, fmt::format("[{}, 199]", source));
    ASSERT_TRUE(tooShort.HasError());
    EXPECT_THAT(tooShort.GetError().message, HasSubstr("200 ms"));

    // The largest period whose half fits a signed 64-bit count of nanoseconds, and the one after it.
    EXPECT_EQ(Call(*backend, "AssociateClockSource", fmt::format("[{}, 18446744073709]", source)), "null");
    auto const tooLong = Dispatch(*backend, 0, fmt::format("[{}, 18446744073710]", source));
    ASSERT_TRUE(tooLong.HasError());
    EXPECT_THAT(tooLong.GetError().message, HasSubstr("too long"));

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Call(*backend, "ReadSourceState", fmt::format("[{}]", source)), R"("LOW")");

    // A refusal leaves the existing link and its thread as they were.
    EXPECT_EQ(Call(*backend, "AssociateClockSource", fmt::format("[{}, 200]", source)), "null");
    EXPECT_TRUE(Dispatch(*backend, 0, fmt::format("[{}, 0]", source)).HasError());
    auto const toggles = ObserveToggles(*backend, { source }, Clock::now(), 2)[0];
    EXPECT_EQ(toggles.size(), 2U);
}

TEST(Ticker, DropsTheTicksThatFellDueWhileOneWasHandled)
{
    EXPECT_EQ(Ticker::NextTickNumber(0, 100), 1);
    EXPECT_EQ(Ticker::NextTickNumber(99, 100), 1);
    EXPECT_EQ(Ticker::NextTickNumber(100, 100), 2);
    EXPECT_EQ(Ticker::NextTickNumber(350, 100), 4);

    StopSignal stop;
    auto const start = Clock::now();
    Ticker ticker(std::chrono::milliseconds(50));
    auto since = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(); };
    ASSERT_TRUE(ticker.WaitForTick(stop));
    EXPECT_GE(since(), 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(130)); // the ticks at 100 and 150 fall due
    auto const handled = since();
    ASSERT_TRUE(ticker.WaitForTick(stop)); // one of them waited
    EXPECT_LT(since() - handled, 45);
    ASSERT_TRUE(ticker.WaitForTick(stop)); // the other was dropped: next is the tick at 200
    EXPECT_GE(since(), 199);
}

TEST(Ticker, TheStopSignalEndsAWait)
{
    StopSignal stop;
    Ticker ticker(std::chrono::hours(1));
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.Give();
    });
    EXPECT_FALSE(ticker.WaitForTick(stop));
    stopper.join();
    EXPECT_FALSE(ticker.WaitForTick(stop));
}

} // namespace
} // namespace zintorel::app
