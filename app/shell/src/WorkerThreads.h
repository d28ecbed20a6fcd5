#pragma once

// Threads for the page's calls. A task starts at once on a thread that runs nothing else meanwhile, up to
// the pool's thread limit; past it, tasks wait in the queue, in the order given, for the first thread that
// is free. A thread that has finished its task takes the next one instead of ending, and ends after a few
// idle seconds, so a burst of calls costs few thread starts. The pool's threads are joined: Stop (and the
// destructor) returns only once every task has ended, so no task outlives the pool's owner.

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>

namespace zintorel::shell {

class WorkerThreads {
public:
    static constexpr std::size_t NoThreadLimit = std::numeric_limits<std::size_t>::max();

    explicit WorkerThreads(std::size_t threadLimit = NoThreadLimit);
    // Stops the pool as Stop does.
    ~WorkerThreads();
    WorkerThreads(WorkerThreads const&) = delete;
    WorkerThreads& operator=(WorkerThreads const&) = delete;

    // Runs the task on an idle thread, on a new one when none is idle, or, at the thread limit, once a thread
    // is free. Throws std::system_error, leaving the task out, when no thread runs it: none can be started
    // and the pool has none, or the pool is stopping.
    void Run(std::function<void()> task);

    // Whether no task runs or waits.
    bool Idle() const;

    // Runs the tasks still queued, waits for every task to end and joins the threads; later Run calls throw.
    void Stop();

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
    static void Drain(std::shared_ptr<State> const& state);

    WorkerThreads& m_workers;
    std::shared_ptr<State> m_state;
};

} // namespace zintorel::shell
