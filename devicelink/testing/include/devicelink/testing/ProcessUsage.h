#pragma once

// A process's threads and open descriptors, read from /proc, for tests and benchmarks that check that a
// server gives back what its connections took.

#include <chrono>
#include <string>

#include <sys/types.h>

namespace zintorel::devicelink::testing {

struct ProcessUsage {
    int threads { 0 };
    int descriptors { 0 };

    // True when neither count is above the other's.
    bool AtOrBelow(ProcessUsage const& other) const { return threads <= other.threads && descriptors <= other.descriptors; }
    // The larger of each count.
    ProcessUsage Max(ProcessUsage const& other) const;
};

// The process's usage; `UsageOf("self")` is this process's.
ProcessUsage UsageOf(std::string const& process);
ProcessUsage UsageOf(pid_t pid);

// Reads the process's usage until it is back at or below `baseline`, for at most `bound`; the last reading.
ProcessUsage AwaitUsageAtOrBelow(std::string const& process, ProcessUsage const& baseline, std::chrono::milliseconds bound);

} // namespace zintorel::devicelink::testing
