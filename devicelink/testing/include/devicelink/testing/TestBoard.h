#pragma once

#include <devicelink/Net.h>
#include <zintorel/Result.h>

#include <cstdint>
#include <string>

namespace zintorel::devicelink::testing {

// A board as tests and benchmarks play it: a WebSocket client on loopback, connected and upgraded on
// construction, used from one thread at a time. Its stream and I/O context are open for asynchronous use.
class TestBoard {
public:
    // A small receive buffer makes a board that stops reading fill up sooner.
    explicit TestBoard(std::uint16_t port, int receiveBufferBytes = 0);
    TestBoard(TestBoard const&) = delete;
    TestBoard& operator=(TestBoard const&) = delete;
    // Closes the connection with a normal close, unless it has ended already; never throws.
    ~TestBoard();

    void SendText(std::string const& text);
    void SendBinary(std::string const& bytes);

    // The next whole message, or the reason the connection ended.
    Result<std::string> Read();

    // Closes the connection with a normal close and waits for the answer.
    void Close();

    net::io_context ioContext;
    websocket::stream<tcp::socket> stream;
    bool lastWasText { false };
};

// One plain HTTP exchange on a connection of its own.
http::response<http::string_body> Exchange(std::uint16_t port, http::request<http::string_body> request);

} // namespace zintorel::devicelink::testing
