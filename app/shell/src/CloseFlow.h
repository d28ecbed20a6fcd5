#pragma once

// Closing the main window: the before-close hook is asked first, off the GTK thread since it may show a
// dialog and wait for it, and only its "close" destroys the window; the window's end ends the main loop.

#include "ShellState.h"

namespace zintorel::shell {

void ConnectCloseFlow(ShellState& state);

// Waits for the hooks that are still being asked; called once the main loop has ended.
void JoinCloseQuestions(ShellState& state);

} // namespace zintorel::shell
