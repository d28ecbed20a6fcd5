/*
 * Lets a WebKit automation session drive the program's existing view: once the context allows it,
 * a session that starts gets the application info and a handler that hands over the view.
 */
#include "Automation.h"

#include <cstdlib>

namespace zintorel::shell {

namespace {

void OnAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data)
{
    g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Zintorel");
    webkit_application_info_set_version(info, 0, 1, 0);
    webkit_automation_session_set_application_info(session, info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
        auto* state = static_cast<ShellState*>(data);
        // The view is handed out once; a second request, or one while there is no view, gets null.
        if (state->viewHandedToAutomation || state->view == nullptr)
            return nullptr;
        state->viewHandedToAutomation = true;
        return state->view;
    }),
        data);
}

} // namespace

bool AutomationRequested()
{
    // Nothing in the program changes its environment, so reading it races with nothing.
    return std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr; // NOLINT(concurrency-mt-unsafe)
}

void AllowAutomation(ShellState& state)
{
    webkit_web_context_set_automation_allowed(state.webContext, TRUE);
    // Both handlers hold a bare pointer to the state, so it must outlive their signals.
    g_signal_connect(state.webContext, "automation-started", G_CALLBACK(OnAutomationStarted), &state);
}

} // namespace zintorel::shell
