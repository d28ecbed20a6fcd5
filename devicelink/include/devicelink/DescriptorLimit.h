#pragma once

#include <cstdint>

namespace zintorel::devicelink {

// Raises the process's soft limit on open descriptors to its hard limit, so that the connections the device
// server holds are bounded by what the system allows rather than by a session's default soft limit
// (often 1,024). Returns the soft limit in force afterwards.
std::uint64_t RaiseDescriptorLimit();

} // namespace zintorel::devicelink
