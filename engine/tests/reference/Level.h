#pragma once

#include <engine/Level.h>

namespace zintorel::engine::reference {

// The plain-list engine reads and writes the indexed engine's levels.
using engine::Level;
using engine::LevelHigh;
using engine::LevelLow;
using engine::LevelUnknown;

} // namespace zintorel::engine::reference
