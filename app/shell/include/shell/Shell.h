#pragma once

// The window shell: a GTK window showing the page in a WebKitGTK web view.

#include <shell/WindowOptions.h>

#include <zintorel/Result.h>

namespace zintorel::shell {

// Opens the window and runs its message loop until the window is gone; the shutdown hook has returned when
// Run does. A second start under a held single-instance id returns at once without an error. An error when
// the window cannot be opened (no display).
Status Run(WindowOptions const& options);

} // namespace zintorel::shell
