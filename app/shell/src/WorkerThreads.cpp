#include "WorkerThreads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zintorel::shell {

namespace {

constexpr auto IdleLifetime = std::chrono::seconds(5);

} // namespace

struct WorkerThreads::State {
    explicit State(std::size_t threadLimit)
        : limit(threadLimit)
    {
    }

    std::size_t const limit;
    mutable std::mutex mutex;
    std::condition_variable taskQueued;
    std::condition_variable threadEnded;
    std::deque<std::shared_ptr<std::function<void()>>> tasks;
    // The pool's threads: those that serve, and those that have ended and wait to be joined.
    std::list<std::thread> serving;
    std::vector<std::thread> ended;
    // Threads waiting for a task; each queued task has one of them, a new thread, or waits for a thread to
    // finish its task.
    std::size_t idle { 0 };
    // Tasks that have been taken from the queue and not yet ended.
    std::size_t running { 0 };
    bool stopping { false };
};

namespace {

// Joins threads that have left their loop; one that is the calling thread is left to end by itself.
void JoinAll(std::vector<std::thread>& threads)
{
    for (auto& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    threads.clear();
}

} // namespace

WorkerThreads::WorkerThreads(std::size_t threadLimit)
    : m_state(std::make_shared<State>(std::max<std::size_t>(threadLimit, 1)))
{
}

WorkerThreads::~WorkerThreads()
{
    Stop();
}

void WorkerThreads::Run(std::function<void()> task)
{
    auto queued = std::make_shared<std::function<void()>>(std::move(task));
    std::vector<std::thread> finished;
    std::exception_ptr failure;
    {
        std::scoped_lock lock(m_state->mutex);
        if (m_state->stopping)
            throw std::system_error(std::make_error_code(std::errc::operation_canceled), "the call threads are stopping");
        finished.swap(m_state->ended);
        m_state->tasks.push_back(queued);
        if (m_state->idle > 0)
            m_state->taskQueued.notify_one();
        if (m_state->idle < m_state->tasks.size() && m_state->serving.size() < m_state->limit) {
            try {
                // The new thread waits for this lock before it looks at the queue.
                m_state->serving.emplace_back(Serve, m_state);
            } catch (...) {
                // With no thread in the pool, nobody takes the task: it does not run. Otherwise it waits for a
                // thread to be free.
                if (m_state->serving.empty()) {
                    auto found = std::find(m_state->tasks.begin(), m_state->tasks.end(), queued);
                    if (found != m_state->tasks.end())
                        m_state->tasks.erase(found);
                    failure = std::current_exception();
                }
            }
        }
    }
    JoinAll(finished);
    if (failure)
        std::rethrow_exception(failure);
}

bool WorkerThreads::Idle() const
{
    std::scoped_lock lock(m_state->mutex);
    return m_state->tasks.empty() && m_state->running == 0;
}

void WorkerThreads::Stop()
{
    std::vector<std::thread> threads;
    std::deque<std::shared_ptr<std::function<void()>>> unrun;
    {
        std::unique_lock lock(m_state->mutex);
        m_state->stopping = true;
        m_state->taskQueued.notify_all();
        // The threads run what is queued before they end.
        m_state->threadEnded.wait(lock, [&] { return m_state->serving.empty(); });
        threads.swap(m_state->ended);
        unrun.swap(m_state->tasks);
    }
    JoinAll(threads);
}

void WorkerThreads::Serve(std::shared_ptr<State> state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        if (!state->tasks.empty()) {
            auto task = std::move(state->tasks.front());
            state->tasks.pop_front();
            ++state->running;
            lock.unlock();
            (*task)();
            task.reset();
            lock.lock();
            --state->running;
            continue;
        }
        if (state->stopping)
            break;
        ++state->idle;
        bool queued = state->taskQueued.wait_for(lock, IdleLifetime, [&] { return !state->tasks.empty() || state->stopping; });
        --state->idle;
        if (!queued)
            break;
    }
    // Handed to the next Run or to Stop, which join it once this function has returned.
    auto self = std::find_if(state->serving.begin(), state->serving.end(),
        [](std::thread const& thread) { return thread.get_id() == std::this_thread::get_id(); });
    state->ended.push_back(std::move(*self));
    state->serving.erase(self);
    state->threadEnded.notify_all();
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

void TaskSequence::Drain(std::shared_ptr<State> const& state)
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
