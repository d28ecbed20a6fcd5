#pragma once

// WebKit automation, which the end-to-end tests drive the program with. WebKitWebDriver sets
// WEBKIT_INSPECTOR_SERVER when it starts the program: only then may an automation session drive it, and
// the session gets the program's one view, no other.

#include "ShellState.h"

namespace zintorel::shell {

// Whether the program was started for automation.
bool AutomationRequested();

// Allows automation on the state's web context and hands the main view to the session that starts.
void AllowAutomation(ShellState& state);

} // namespace zintorel::shell
