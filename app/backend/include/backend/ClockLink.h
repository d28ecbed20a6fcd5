#pragma once

#include <backend/StopSignal.h>

#include <engine/Level.h>

#include <cstdint>
#include <memory>

namespace zintorel::app {

// A pulse source: the source that one pulse thread drives HIGH and LOW in turn.
struct ClockLink {
    std::int64_t sourceId { 0 };
    // The level that the pulse thread drove last ("L" when the link is made, then "H" and "L" in turn); read
    // and written by that thread alone, under associationMutex.
    engine::Level level { engine::LevelLow };
    // Given once, under associationMutex, to end the link's pulse thread; giving it never waits for the thread.
    std::shared_ptr<StopSignal> stop { std::make_shared<StopSignal>() };
};

} // namespace zintorel::app
