/*
 * Counts a process's threads and open descriptors by listing its task and fd folders under /proc,
 * and polls those counts until they settle at a baseline or time runs out.
 */
#include <devicelink/testing/ProcessUsage.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>

namespace zintorel::devicelink::testing {

namespace {

constexpr auto ReadingInterval = std::chrono::milliseconds { 20 };

// The entries of the folder; 0 when it cannot be read (the process has gone).
int CountEntries(std::string const& folder)
{
    // The error_code overloads keep a process that ends mid-listing from throwing; the loop then
    // stops and returns what it counted so far.
    std::error_code ec;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

} // namespace

ProcessUsage ProcessUsage::Max(ProcessUsage const& other) const
{
    return { std::max(threads, other.threads), std::max(descriptors, other.descriptors) };
}

ProcessUsage UsageOf(std::string const& process)
{
    auto const base = "/proc/" + process;
    // The folders are read one after the other, so the pair is no single snapshot. For "self", the
    // descriptor that lists the fd folder counts too, in the baseline as in later readings.
    return { CountEntries(base + "/task"), CountEntries(base + "/fd") };
}

ProcessUsage UsageOf(pid_t pid)
{
    return UsageOf(std::to_string(pid));
}

ProcessUsage AwaitUsageAtOrBelow(std::string const& process, ProcessUsage const& baseline, std::chrono::milliseconds bound)
{
    auto const end = std::chrono::steady_clock::now() + bound;
    auto usage = UsageOf(process);
    // A zero bound still gives one reading. Running out of time is not reported: the caller must
    // compare the result with the baseline.
    while (!usage.AtOrBelow(baseline) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(ReadingInterval);
        usage = UsageOf(process);
    }
    return usage;
}

} // namespace zintorel::devicelink::testing
