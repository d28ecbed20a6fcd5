#pragma once

// The view that shows the program's page: the page's call function injected before its own scripts, the
// call messages carried to the bridge, the navigation policy and separate windows for new ones.

#include "ShellState.h"

namespace zintorel::shell {

WebKitWebView* NewMainView(ShellState& state, bool automation);

} // namespace zintorel::shell
