#include "UiThread.h"

#include <glib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace zintorel::shell {

namespace {

// How often RunUntil asks whether it is done when no task comes.
constexpr auto ShutdownPollInterval = std::chrono::milliseconds(10);

enum class Phase {
    Loop, // the main loop runs the tasks from an idle source
    Shutdown, // the loop has ended; its thread runs the tasks in RunUntil and Close
    Closed, // tasks are dropped
};

} // namespace

// Tasks wait here until the loop's thread runs them; one wake-up runs every task queued by then, so a burst
// of answers costs one wake-up instead of one each.
struct UiTaskQueue::State {
    std::mutex mutex;
    std::condition_variable posted;
    std::vector<std::function<void()>> tasks;
    Phase phase { Phase::Loop };
    // The idle source that will drain the queue, while the loop runs; 0 when none is attached.
    guint drainSource { 0 };

    // Takes the queued tasks; called with the mutex held.
    std::vector<std::function<void()>> Take()
    {
        std::vector<std::function<void()>> taken;
        taken.swap(tasks);
        return taken;
    }
};

gboolean UiTaskQueue::Drain(gpointer data)
{
    auto* state = static_cast<State*>(data);
    std::vector<std::function<void()>> tasks;
    {
        std::scoped_lock lock(state->mutex);
        tasks = state->Take();
        state->drainSource = 0;
    }
    for (auto& task : tasks)
        task();
    return G_SOURCE_REMOVE;
}

namespace {

void RunAll(std::vector<std::function<void()>>& tasks)
{
    for (auto& task : tasks)
        task();
    tasks.clear();
}

} // namespace

UiTaskQueue::UiTaskQueue()
    : m_state(std::make_unique<State>())
{
}

UiTaskQueue::~UiTaskQueue()
{
    if (m_state->drainSource != 0)
        g_source_remove(m_state->drainSource);
}

void UiTaskQueue::Post(std::function<void()> task)
{
    auto& state = *m_state;
    std::unique_lock lock(state.mutex);
    switch (state.phase) {
    case Phase::Closed: {
        // Freed after the lock is released: the task's captures may post in turn.
        lock.unlock();
        task = nullptr;
        return;
    }
    case Phase::Shutdown:
        state.tasks.push_back(std::move(task));
        state.posted.notify_one();
        return;
    case Phase::Loop:
        state.tasks.push_back(std::move(task));
        // g_idle_add attaches the source and wakes the context; it never runs the source itself. The source
        // is kept until it runs or EndLoop removes it, so the flag it stands for cannot outlive it.
        if (state.drainSource == 0)
            state.drainSource = g_idle_add(Drain, &state);
        return;
    }
}

void UiTaskQueue::EndLoop()
{
    auto& state = *m_state;
    std::scoped_lock lock(state.mutex);
    if (state.phase != Phase::Loop)
        return;
    state.phase = Phase::Shutdown;
    // The loop will not run it; the tasks it stood for are run by RunUntil and Close instead.
    if (state.drainSource != 0) {
        g_source_remove(state.drainSource);
        state.drainSource = 0;
    }
}

void UiTaskQueue::RunUntil(std::function<bool()> const& done)
{
    auto& state = *m_state;
    for (;;) {
        std::vector<std::function<void()>> tasks;
        {
            std::scoped_lock lock(state.mutex);
            tasks = state.Take();
        }
        RunAll(tasks);
        if (done())
            return;
        std::unique_lock lock(state.mutex);
        state.posted.wait_for(lock, ShutdownPollInterval, [&] { return !state.tasks.empty(); });
    }
}

void UiTaskQueue::Close()
{
    auto& state = *m_state;
    std::vector<std::function<void()>> tasks;
    {
        std::scoped_lock lock(state.mutex);
        tasks = state.Take();
        state.phase = Phase::Closed;
    }
    // Tasks that these post are dropped.
    RunAll(tasks);
}

UiTaskQueue& UiQueue()
{
    // Never destroyed: a thread that is not the shell's may still post while the process exits.
    static auto* queue = new UiTaskQueue;
    return *queue;
}

void PostToUiThread(std::function<void()> task)
{
    UiQueue().Post(std::move(task));
}

bool OnUiThread()
{
    return g_main_context_is_owner(g_main_context_default());
}

} // namespace zintorel::shell
