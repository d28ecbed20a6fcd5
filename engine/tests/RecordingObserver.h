#pragma once

#include <engine/InputReceiver.h>
#include <engine/LogicGate.h>
#include <engine/Node.h>
#include <engine/OutputReader.h>
#include <engine/PropagationObserver.h>
#include <engine/Source.h>

#include <reference/InputReceiver.h>
#include <reference/LogicGate.h>
#include <reference/Node.h>
#include <reference/OutputReader.h>
#include <reference/PropagationObserver.h>
#include <reference/Source.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zintorel::engine::testing {
#include "RecordingObserver.inc"
} // namespace zintorel::engine::testing

namespace zintorel::engine::reference::testing {
#include "RecordingObserver.inc"
} // namespace zintorel::engine::reference::testing
