#pragma once

// One running program per user and application id. The lock is an exclusive flock(2) on a file under the
// user's runtime folder (or the temporary folder when there is none), so it works with or without a D-Bus
// session bus and is released by the kernel when the process ends, however it ends.

#include <string>
#include <string_view>

namespace zintorel::shell {

// The file that holds the lock for the id.
std::string SingleInstanceLockPath(std::string_view applicationId);

// True when this process holds the lock for the id, taking it on the first call; false when another
// process holds it. Once taken, the lock is kept until the process ends.
bool ClaimSingleInstance(std::string_view applicationId);

} // namespace zintorel::shell
