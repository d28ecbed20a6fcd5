#pragma once

// A one-shot signal that ends a ticking thread. Giving it never waits for the thread that it ends; a thread
// that waits for its next tick wakes at once when it is given.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace zintorel::app {

class StopSignal {
public:
    // Gives the signal; later calls do nothing.
    void Give();

    bool IsGiven() const;

    // Waits until the deadline has passed or the signal is given, whichever comes first; without a deadline
    // it waits for the signal alone. True when the signal was given.
    bool WaitUntil(std::optional<std::chrono::steady_clock::time_point> deadline) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_given { false };
};

} // namespace zintorel::app
