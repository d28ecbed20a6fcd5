#pragma once

// A board connection that records the commands written to it, registered in a real ConnectionRegistry.

#include <devicelink/DeviceSocket.h>

#include <mutex>
#include <string>
#include <vector>

namespace zintorel::app::testing {

class RecordingSocket final : public devicelink::DeviceSocket {
public:
    Status WriteMessage(std::string_view text) override
    {
        std::lock_guard lock(mutex);
        messages.emplace_back(text);
        return {};
    }

    std::vector<std::string> Messages() const
    {
        std::lock_guard lock(mutex);
        return messages;
    }

private:
    mutable std::mutex mutex;
    std::vector<std::string> messages;
};

} // namespace zintorel::app::testing
