#pragma once

// A link that asks for a new window opens in a window of its own: a plain browser window, without the call
// bridge and without a link to the view that opened it. Such windows go with the main window.

#include <webkit2/webkit2.h>

namespace zintorel::shell {

// Opens the new windows that the view asks for as separate windows.
void OpenNewWindowsSeparately(WebKitWebView* view, WebKitWebContext* webContext);

// Destroys every window that is left; called once the main window is gone.
void CloseRemainingWindows();

} // namespace zintorel::shell
