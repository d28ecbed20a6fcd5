#pragma once

// What the program asks of the window shell.

#include <backend/ShellContext.h>
#include <shell/AssetStore.h>
#include <shell/CallBridge.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zintorel::shell {

struct Colour {
    std::uint8_t red { 255 };
    std::uint8_t green { 255 };
    std::uint8_t blue { 255 };
    std::uint8_t alpha { 255 };
};

enum class StartState {
    Normal,
    Maximised,
};

struct WindowOptions {
    std::string title;
    int width { 1024 };
    int height { 768 };
    int minimumWidth { 0 };
    int minimumHeight { 0 };
    Colour backgroundColour {};
    StartState startState { StartState::Normal };
    AssetStore assets { {} };

    // Runs on a thread of its own once the window exists.
    std::function<void(std::shared_ptr<app::ShellContext>)> startup;
    // Asked when the user closes the window; true keeps it open.
    std::function<bool(std::shared_ptr<app::ShellContext>)> beforeClose;
    // Runs on the thread of Run once the window is gone, before Run returns.
    std::function<void(std::shared_ptr<app::ShellContext>)> shutdown;

    // The one bound object, reached from the page through the call bridge.
    CallBridge::Dispatch boundObject;
    // Which of its methods may wait (a dialog, a board command): they run beside the others instead of in
    // the page's call order. Empty: every method may.
    CallBridge::MayWait callMayWait;
};

} // namespace zintorel::shell
