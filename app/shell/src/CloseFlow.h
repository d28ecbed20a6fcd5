#pragma once

// Closing the main window: the before-close hook is asked first, off the GTK thread since it may show a
// dialog and wait for it, and only its "close" destroys the window; the window's end ends the main loop.

#include "ShellState.h"

namespace zintorel::shell {

void ConnectCloseFlow(ShellState& state);

// Waits for the hook that is still being asked, running the posted tasks meanwhile (its answer among them);
// called once the main loop has ended and the queue's loop has been ended.
void JoinCloseQuestions(ShellState& state);

} // namespace zintorel::shell
