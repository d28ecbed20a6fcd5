#include <backend/StopSignal.h>

namespace zintorel::app {

void StopSignal::Give()
{
    {
        std::lock_guard lock(m_mutex);
        m_given = true;
    }
    m_changed.notify_all();
}

bool StopSignal::IsGiven() const
{
    std::lock_guard lock(m_mutex);
    return m_given;
}

bool StopSignal::WaitUntil(std::optional<std::chrono::steady_clock::time_point> deadline) const
{
    // Long waits are taken in bounded steps so that no deadline far in the future reaches the system's
    // timed wait, whose own arithmetic could overflow.
    constexpr auto longestStep = std::chrono::hours(1);
    std::unique_lock lock(m_mutex);
    while (!m_given) {
        auto const now = std::chrono::steady_clock::now();
        if (deadline && now >= *deadline)
            return false;
        auto const step = deadline && *deadline - now < longestStep ? *deadline : now + longestStep;
        m_changed.wait_until(lock, step);
    }
    return true;
}

} // namespace zintorel::app
