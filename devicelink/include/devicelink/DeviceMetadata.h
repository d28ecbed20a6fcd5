#pragma once

#include <map>
#include <string>

namespace zintorel::devicelink {

// A board's text key/value pairs as it announces them in its metadata messages. The keys are the board's
// own; the page reads `Name` and `GPIO` (the board's pin labels, comma-separated).
using DeviceMetadata = std::map<std::string, std::string>;

} // namespace zintorel::devicelink
