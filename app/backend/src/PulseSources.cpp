#include <backend/Backend.h>
#include <backend/BackendErrors.h>

#include <engine/Level.h>

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <system_error>

namespace zintorel::app {

namespace {

constexpr std::int64_t shortestPeriodMs = 200;
// The half period is held as a signed 64-bit count of nanoseconds.
constexpr std::int64_t longestHalfPeriodMs = std::numeric_limits<std::int64_t>::max() / 1'000'000;

} // namespace

Status Backend::AssociateClockSource(std::int64_t sourceId, std::int64_t periodMs)
{
    if (periodMs < shortestPeriodMs)
        return Error { .kind = std::string(ErrorKind::PulsePeriodTooShort), .message = "the pulse period is shorter than 200 ms" };
    std::int64_t const halfPeriodMs = periodMs / 2;
    if (halfPeriodMs > longestHalfPeriodMs)
        return Error { .kind = std::string(ErrorKind::PulsePeriodTooLong), .message = "the pulse period is too long for the pulse timer" };

    std::lock_guard lock(associations.associationMutex);

    // Pulse threads that have ended since the last association are joined; none of them is waited for.
    std::erase_if(pulseThreads, [](PulseThread& pulse) {
        if (!pulse.finished->load())
            return false;
        pulse.thread.join();
        return true;
    });

    ClockLink link { .sourceId = sourceId };
    Ticker ticker { std::chrono::milliseconds(halfPeriodMs) };
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The thread is started before the list changes: it reaches the list only at its first tick, under
    // associationMutex, and a thread that cannot be started leaves everything as it was.
    std::thread thread;
    try {
        thread = std::thread(&Backend::clockLoop, this, link.stop, ticker, sourceId, finished);
    } catch (std::system_error const& failure) {
        return Error { .kind = std::string(ErrorKind::PulseThreadFailed), .message = fmt::format("the pulse thread cannot be started: {}", failure.what()) };
    }
    pulseThreads.push_back(PulseThread { .thread = std::move(thread), .finished = std::move(finished) });

    auto& links = associations.clockLinks;
    auto const found = std::ranges::find(links, sourceId, &ClockLink::sourceId);
    if (found != links.end()) {
        found->stop->Give();
        *found = link;
    } else {
        links.push_back(link);
    }
    return {};
}

void Backend::clockLoop(std::shared_ptr<StopSignal const> const& stop, Ticker ticker, std::int64_t sourceId, std::shared_ptr<std::atomic<bool>> const& finished)
{
    while (ticker.WaitForTick(*stop)) {
        std::lock_guard lock(associations.associationMutex);
        // The signal is given under the same lock, so a signalled thread makes no further toggle.
        if (stop->IsGiven())
            break;
        auto& links = associations.clockLinks;
        auto const found = std::ranges::find(links, sourceId, &ClockLink::sourceId);
        if (found == links.end())
            continue;
        if (found->level == engine::LevelLow) {
            SetSourceState(sourceId, "HIGH");
            found->level = engine::LevelHigh;
        } else {
            SetSourceState(sourceId, "LOW");
            found->level = engine::LevelLow;
        }
    }
    finished->store(true);
}

} // namespace zintorel::app
