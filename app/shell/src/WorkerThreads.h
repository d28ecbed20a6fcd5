#pragma once

// Threads for the page's calls. Every task starts at once on a thread that runs nothing else meanwhile, so
// no call ever waits for another; a thread that has finished its task takes the next one instead of ending,
// and ends after a few idle seconds. A burst of calls thus costs few thread starts.

#include <functional>
#include <memory>

namespace zintorel::shell {

class WorkerThreads {
public:
    WorkerThreads();

    // Runs the task on an idle thread, or on a new one when none is idle. Throws std::system_error when no
    // thread can be started.
    void Run(std::function<void()> task);

private:
    struct State;
    static void Serve(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

// Runs tasks one at a time, in the order given, on one of the workers' threads while any is queued; none
// is held while the queue is empty.
class TaskSequence {
public:
    explicit TaskSequence(WorkerThreads& workers);

    // Queues the task. Throws std::system_error, leaving the task out, when no thread can be started for it.
    void Run(std::function<void()> task);

private:
    struct State;
    static void Drain(std::shared_ptr<State> state);

    WorkerThreads& m_workers;
    std::shared_ptr<State> m_state;
};

} // namespace zintorel::shell
