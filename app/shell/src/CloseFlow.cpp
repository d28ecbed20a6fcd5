#include "CloseFlow.h"

namespace zintorel::shell {

namespace {

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* state = static_cast<ShellState*>(data);
    if (!state->options.beforeClose)
        return FALSE;
    if (state->closeAsked)
        return TRUE;
    state->closeAsked = true;
    // The hook's answer comes back here.
    state->closeThreads.emplace_back([state] {
        bool keepOpen = state->options.beforeClose(state->context);
        PostToUiThread([state, keepOpen] {
            state->closeAsked = false;
            if (!keepOpen && state->window != nullptr)
                gtk_widget_destroy(state->window);
        });
    });
    return TRUE;
}

void OnMainWindowDestroyed(GtkWidget*, gpointer data)
{
    auto* state = static_cast<ShellState*>(data);
    state->context->WindowGone();
    state->window = nullptr;
    state->view = nullptr;
    gtk_main_quit();
}

} // namespace

void ConnectCloseFlow(ShellState& state)
{
    g_signal_connect(state.window, "delete-event", G_CALLBACK(OnDeleteEvent), &state);
    g_signal_connect(state.window, "destroy", G_CALLBACK(OnMainWindowDestroyed), &state);
}

void JoinCloseQuestions(ShellState& state)
{
    for (auto& thread : state.closeThreads)
        thread.join();
}

} // namespace zintorel::shell
