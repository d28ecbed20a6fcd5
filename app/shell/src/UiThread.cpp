#include "UiThread.h"

#include <glib.h>

namespace zintorel::shell {

void PostToUiThread(std::function<void()> task)
{
    auto* heapTask = new std::function<void()>(std::move(task));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heapTask, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool OnUiThread()
{
    return g_main_context_is_owner(g_main_context_default());
}

} // namespace zintorel::shell
