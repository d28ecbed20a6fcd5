#pragma once

// Everything the window needs while it is open; it lives on the stack of Run.

#include "GtkShellContext.h"
#include "UiThread.h"

#include <shell/CallBridge.h>
#include <shell/WindowOptions.h>

#include <gtk/gtk.h>
#include <memory>
#include <thread>
#include <webkit2/webkit2.h>

namespace zintorel::shell {

struct ShellState {
    explicit ShellState(WindowOptions const& windowOptions)
        : options(windowOptions)
        , bridge(windowOptions.boundObject, windowOptions.callMayWait, PostToUiThread)
    {
    }

    WindowOptions const& options;
    std::shared_ptr<GtkShellContext> context;
    CallBridge bridge;
    WebKitWebContext* webContext { nullptr };
    GtkWidget* window { nullptr };
    WebKitWebView* view { nullptr };
    bool viewHandedToAutomation { false };
    bool closeAsked { false };
    // The thread that asks the before-close hook; joined once its answer has come back.
    std::thread closeThread;
};

} // namespace zintorel::shell
