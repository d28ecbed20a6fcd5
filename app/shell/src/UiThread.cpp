#include "UiThread.h"

#include <glib.h>

#include <mutex>
#include <vector>

namespace zintorel::shell {

namespace {

// Tasks wait here until the GTK thread runs them; one main loop wake-up runs every task queued by then, so a
// burst of answers costs one wake-up instead of one each.
struct TaskQueue {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
    bool drainScheduled { false };
};

// Never destroyed: a call that ends while the process exits may still post its answer.
TaskQueue& Queue()
{
    static auto* queue = new TaskQueue;
    return *queue;
}

gboolean DrainQueue(gpointer)
{
    auto& queue = Queue();
    std::vector<std::function<void()>> tasks;
    {
        std::scoped_lock lock(queue.mutex);
        tasks.swap(queue.tasks);
        queue.drainScheduled = false;
    }
    for (auto& task : tasks)
        task();
    return G_SOURCE_REMOVE;
}

} // namespace

void PostToUiThread(std::function<void()> task)
{
    auto& queue = Queue();
    {
        std::scoped_lock lock(queue.mutex);
        queue.tasks.push_back(std::move(task));
        if (queue.drainScheduled)
            return;
        queue.drainScheduled = true;
    }
    g_main_context_invoke(nullptr, DrainQueue, nullptr);
}

bool OnUiThread()
{
    return g_main_context_is_owner(g_main_context_default());
}

} // namespace zintorel::shell
