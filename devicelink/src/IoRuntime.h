#pragma once

#include <devicelink/Net.h>

#include <thread>
#include <vector>

namespace zintorel::devicelink {

// The I/O threads on which upgraded connections run their reads, writes and timers, each connection on
// a strand of its own. Handlers here never block; the threads that wait (read loops, command senders)
// wait outside. Shared by the server and every connection it made, so it outlives them all; its last
// owner is never one of its own threads, because every operation is waited for by its caller.
class IoRuntime {
public:
    explicit IoRuntime(unsigned threadCount);
    IoRuntime(IoRuntime const&) = delete;
    IoRuntime& operator=(IoRuntime const&) = delete;
    ~IoRuntime();

    net::io_context& Context() { return ioContext; }

private:
    net::io_context ioContext;
    net::executor_work_guard<net::io_context::executor_type> workGuard;
    std::vector<std::thread> threads;
};

} // namespace zintorel::devicelink
