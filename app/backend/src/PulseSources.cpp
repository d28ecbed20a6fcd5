#include <backend/Backend.h>

#include <engine/Level.h>

#include <algorithm>
#include <limits>
#include <mutex>

namespace zintorel::app {

namespace {

constexpr std::int64_t shortestPeriodMs = 200;
// The half period is held as a signed 64-bit count of nanoseconds.
constexpr std::int64_t longestHalfPeriodMs = std::numeric_limits<std::int64_t>::max() / 1'000'000;

} // namespace

Status Backend::AssociateClockSource(std::int64_t sourceId, std::int64_t periodMs)
{
    if (periodMs < shortestPeriodMs)
        return Error { .kind = "PulsePeriodTooShort", .message = "the pulse period is shorter than 200 ms" };
    std::int64_t const halfPeriodMs = periodMs / 2;
    if (halfPeriodMs > longestHalfPeriodMs)
        return Error { .kind = "PulsePeriodTooLong", .message = "the pulse period is too long for the pulse timer" };

    std::lock_guard lock(associations.associationMutex);

    // Pulse threads that have ended since the last association are joined; none of them is waited for.
    std::erase_if(pulseThreads, [](PulseThread& pulse) {
        if (!pulse.finished->load())
            return false;
        pulse.thread.join();
        return true;
    });

    auto& links = associations.clockLinks;
    auto const found = std::ranges::find(links, sourceId, &ClockLink::sourceId);
    Ticker ticker { std::chrono::milliseconds(halfPeriodMs) };
    ClockLink link { .sourceId = sourceId };
    if (found != links.end()) {
        found->stop->Give();
        *found = link;
    } else {
        links.push_back(link);
    }

    auto finished = std::make_shared<std::atomic<bool>>(false);
    pulseThreads.push_back(PulseThread {
        .thread = std::thread(&Backend::clockLoop, this, link.stop, ticker, sourceId, finished),
        .finished = finished,
    });
    return {};
}

void Backend::clockLoop(std::shared_ptr<StopSignal const> stop, Ticker ticker, std::int64_t sourceId, std::shared_ptr<std::atomic<bool>> finished)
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
