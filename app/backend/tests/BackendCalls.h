#pragma once

// Calls into a Backend the way the page makes them: a call index and a JSON array of arguments.

#include <backend/Backend.h>
#include <backend/Dispatcher.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace zintorel::app::testing {

inline std::int64_t IndexOf(std::string_view name)
{
    auto const names = BoundMethodNames();
    auto const found = std::ranges::find(names, name);
    EXPECT_NE(found, names.end()) << name;
    return found - names.begin();
}

// The result's JSON text, or the error text prefixed with "error: ".
inline std::string Call(Backend& backend, std::string_view name, std::string_view arguments = "[]")
{
    auto result = Dispatch(backend, IndexOf(name), arguments);
    if (result.HasError())
        return "error: " + result.GetError().message;
    return result.Value();
}

inline std::int64_t CallForId(Backend& backend, std::string_view name, std::string_view arguments = "[]")
{
    return std::stoll(Call(backend, name, arguments));
}

// Waits for the condition, checking it every few milliseconds, for at most the bound.
inline bool WaitFor(std::function<bool()> const& condition, std::chrono::milliseconds bound = std::chrono::seconds(10))
{
    auto const deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace zintorel::app::testing
