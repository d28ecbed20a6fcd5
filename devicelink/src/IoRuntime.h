#pragma once

#include <devicelink/Net.h>

#include <memory>
#include <thread>
#include <vector>

namespace zintorel::devicelink {

// The I/O threads on which upgraded connections run their reads, writes and timers, each connection on
// a strand of its own. Handlers here never block; the threads that wait (read loops, command senders)
// wait outside. Shared by the server and every connection it made, so it outlives them all. A connection's
// handlers hold the connection, so its last owner may be one of these threads: made by Make, the runtime
// is then destroyed on a thread of its own, which can join them all.
class IoRuntime {
public:
    static std::shared_ptr<IoRuntime> Make(unsigned threadCount);

    IoRuntime(IoRuntime const&) = delete;
    IoRuntime& operator=(IoRuntime const&) = delete;
    ~IoRuntime();

    net::io_context& Context() { return ioContext; }

private:
    explicit IoRuntime(unsigned threadCount);
    bool RunsOnThisThread() const;

    net::io_context ioContext;
    net::executor_work_guard<net::io_context::executor_type> workGuard;
    std::vector<std::thread> threads;
};

} // namespace zintorel::devicelink
