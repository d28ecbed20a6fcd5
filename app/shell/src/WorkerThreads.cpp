#include "WorkerThreads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

namespace zintorel::shell {

namespace {

constexpr auto IdleLifetime = std::chrono::seconds(5);

} // namespace

struct WorkerThreads::State {
    std::mutex mutex;
    std::condition_variable taskQueued;
    std::deque<std::shared_ptr<std::function<void()>>> tasks;
    // Threads waiting for a task; each queued task has one of them or a new thread of its own.
    std::size_t idle { 0 };
};

WorkerThreads::WorkerThreads()
    : m_state(std::make_shared<State>())
{
}

void WorkerThreads::Run(std::function<void()> task)
{
    auto queued = std::make_shared<std::function<void()>>(std::move(task));
    {
        std::unique_lock lock(m_state->mutex);
        m_state->tasks.push_back(queued);
        if (m_state->idle >= m_state->tasks.size()) {
            m_state->taskQueued.notify_one();
            return;
        }
    }
    try {
        // Detached: the program ends without waiting for calls in flight.
        std::thread(Serve, m_state).detach();
    } catch (...) {
        // Unless a thread that finished meanwhile has taken it, the task does not run.
        std::scoped_lock lock(m_state->mutex);
        auto found = std::find(m_state->tasks.begin(), m_state->tasks.end(), queued);
        if (found == m_state->tasks.end())
            return;
        m_state->tasks.erase(found);
        throw;
    }
}

void WorkerThreads::Serve(std::shared_ptr<State> state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        if (!state->tasks.empty()) {
            auto task = std::move(state->tasks.front());
            state->tasks.pop_front();
            lock.unlock();
            (*task)();
            task.reset();
            lock.lock();
            continue;
        }
        ++state->idle;
        bool queued = state->taskQueued.wait_for(lock, IdleLifetime, [&] { return !state->tasks.empty(); });
        --state->idle;
        if (!queued)
            return;
    }
}

} // namespace zintorel::shell

namespace zintorel::shell {

struct TaskSequence::State {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    // Whether a worker runs the queue; it clears this when it finds the queue empty. Run clears it too when no
    // worker could be started, and then the tasks left wait for the next Run's worker.
    bool draining { false };
};

TaskSequence::TaskSequence(WorkerThreads& workers)
    : m_workers(workers)
    , m_state(std::make_shared<State>())
{
}

void TaskSequence::Run(std::function<void()> task)
{
    std::size_t position = 0;
    {
        std::scoped_lock lock(m_state->mutex);
        position = m_state->tasks.size();
        m_state->tasks.push_back(std::move(task));
        if (m_state->draining)
            return;
        m_state->draining = true;
    }
    try {
        m_workers.Run([state = m_state] { Drain(state); });
    } catch (...) {
        // No worker ran the queue, so nothing left it: this task is still at its position. Only it is taken
        // out; tasks that other callers queued meanwhile stay, in their order, for the next worker.
        std::scoped_lock lock(m_state->mutex);
        m_state->tasks.erase(m_state->tasks.begin() + static_cast<std::ptrdiff_t>(position));
        m_state->draining = false;
        throw;
    }
}

void TaskSequence::Drain(std::shared_ptr<State> state)
{
    for (;;) {
        std::function<void()> task;
        {
            std::scoped_lock lock(state->mutex);
            if (state->tasks.empty()) {
                state->draining = false;
                return;
            }
            task = std::move(state->tasks.front());
            state->tasks.pop_front();
        }
        task();
    }
}

} // namespace zintorel::shell
