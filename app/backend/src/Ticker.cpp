/*
 * Waits for ticks that fall on whole multiples of a period counted from construction, so a late
 * wake-up does not shift the later ones. WaitForTick sleeps until the due time or the stop signal,
 * then picks the next tick from the time that has really passed.
 */
#include <backend/Ticker.h>

#include <limits>

namespace zintorel::app {

Ticker::Ticker(std::chrono::nanoseconds period)
    : m_start(std::chrono::steady_clock::now())
    , m_periodNanoseconds(period.count() > 0 ? period.count() : 1)
{
}

std::int64_t Ticker::NextTickNumber(std::int64_t elapsedNanoseconds, std::int64_t periodNanoseconds)
{
    // With a period of 100 and 250 elapsed this gives 3, due at 300: missed ticks are skipped, not
    // made up.
    return elapsedNanoseconds / periodNanoseconds + 1;
}

std::optional<std::chrono::steady_clock::time_point> Ticker::DueTime() const
{
    // A due time that the clock cannot represent never comes: the ticker then only waits for its stop.
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    if (m_nextTick > largest / m_periodNanoseconds)
        return std::nullopt;
    std::int64_t const offset = m_nextTick * m_periodNanoseconds;
    std::int64_t const startCount = std::chrono::duration_cast<std::chrono::nanoseconds>(m_start.time_since_epoch()).count();
    if (startCount > 0 && offset > largest - startCount)
        return std::nullopt;
    return m_start + std::chrono::nanoseconds(offset);
}

bool Ticker::WaitForTick(StopSignal const& stop)
{
    if (stop.WaitUntil(DueTime()))
        return false;
    auto const elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_start).count();
    m_nextTick = NextTickNumber(elapsed, m_periodNanoseconds);
    return true;
}

} // namespace zintorel::app
