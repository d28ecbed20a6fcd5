#include "CloseFlow.h"

#include <system_error>

namespace zintorel::shell {

namespace {

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* state = static_cast<ShellState*>(data);
    if (!state->options.beforeClose)
        return FALSE;
    if (state->closeAsked)
        return TRUE;
    // One question at a time, so one thread at a time: the last one was joined when its answer came.
    state->closeAsked = true;
    try {
        state->closeThread = std::thread([state] {
            bool keepOpen = state->options.beforeClose(state->context);
            // The hook's answer comes back here; the thread ends right after posting it.
            PostToUiThread([state, keepOpen] {
                state->closeThread.join();
                state->closeAsked = false;
                if (!keepOpen && state->window != nullptr)
                    gtk_widget_destroy(state->window);
            });
        });
    } catch (std::system_error const&) {
        // The question cannot be asked: the window closes.
        state->closeAsked = false;
        return FALSE;
    }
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
    UiQueue().RunUntil([&state] { return !state.closeAsked; });
}

} // namespace zintorel::shell
