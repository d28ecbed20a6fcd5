#pragma once

// The window shell: a GTK window showing the page in a WebKitGTK web view.

#include <shell/WindowOptions.h>

#include <zintorel/Result.h>

namespace zintorel::shell {

// Opens the window and runs its message loop until the window is gone; the shutdown hook has returned when
// Run does. An error when the window cannot be opened (no display). The program claims its single instance
// (shell/SingleInstanceLock.h) before it starts anything, Run included.
Status Run(WindowOptions const& options);

} // namespace zintorel::shell
