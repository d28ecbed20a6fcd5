#pragma once

// Hands work to the GTK thread, which owns every widget.

#include <functional>

namespace zintorel::shell {

// Runs the task on the GTK main loop's thread, in the order posted.
void PostToUiThread(std::function<void()> task);

// True on the thread that runs the GTK main loop.
bool OnUiThread();

} // namespace zintorel::shell
