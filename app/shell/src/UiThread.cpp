#include "UiThread.h"

#include <glib.h>

#include <mutex>
#include <vector>

namespace zintorel::shell {

namespace {

// Tasks wait here until the GTK thread runs them; one main loop wake-up runs every task queued by then, so a
// burst of answers costs one wake-up instead of one each.
std::mutex queueMutex;
std::vector<std::function<void()>> queuedTasks;
bool drainScheduled { false };

gboolean DrainQueue(gpointer)
{
    std::vector<std::function<void()>> tasks;
    {
        std::scoped_lock lock(queueMutex);
        tasks.swap(queuedTasks);
        drainScheduled = false;
    }
    for (auto& task : tasks)
        task();
    return G_SOURCE_REMOVE;
}

} // namespace

void PostToUiThread(std::function<void()> task)
{
    {
        std::scoped_lock lock(queueMutex);
        queuedTasks.push_back(std::move(task));
        if (drainScheduled)
            return;
        drainScheduled = true;
    }
    g_main_context_invoke(nullptr, DrainQueue, nullptr);
}

bool OnUiThread()
{
    return g_main_context_is_owner(g_main_context_default());
}

} // namespace zintorel::shell
