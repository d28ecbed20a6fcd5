#pragma once

// A ticker with a fixed rhythm: ticks fall due at start + k * period for k = 1, 2, ... A tick that falls due
// while the previous one is still being handled is delivered as soon as the caller asks again; the ticks that
// fell due beside it are dropped, never made up.

#include <backend/StopSignal.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace zintorel::app {

class Ticker {
public:
    // The period is a positive count of nanoseconds.
    explicit Ticker(std::chrono::nanoseconds period);

    // Waits for the next tick. False when the stop signal was given first.
    bool WaitForTick(StopSignal const& stop);

    // The number of the first tick that falls due after the given time since the start (1 for the first):
    // the ticks that fell due before it, while a tick was being handled, are dropped.
    static std::int64_t NextTickNumber(std::int64_t elapsedNanoseconds, std::int64_t periodNanoseconds);

private:
    std::optional<std::chrono::steady_clock::time_point> DueTime() const;

    std::chrono::steady_clock::time_point m_start;
    std::int64_t m_periodNanoseconds;
    std::int64_t m_nextTick { 1 };
};

} // namespace zintorel::app
