#pragma once

#include <zintorel/Result.h>

#include <string_view>

namespace zintorel::devicelink {

// The registry's view of a board's connection: the one thing it does with it is write a command. The read
// loop holds the concrete connection (WebSocketConnection), reads from it and closes it; tests may register
// a stand-in that records what is written.
class DeviceSocket {
public:
    virtual ~DeviceSocket() = default;

    // Sends the text, unchanged, as one whole text message. Fails when the write fails or does not finish
    // within the command write time limit.
    virtual Status WriteMessage(std::string_view text) = 0;
};

} // namespace zintorel::devicelink
