#pragma once

#include <devicelink/Net.h>

#include <utility>

namespace zintorel::devicelink {

// A board connection's TCP socket with the bytes that were read past the upgrade request kept in front of
// it: reads take those first, then go to the socket itself. A board may send its first frames in the same
// segment as its request, or right after it without waiting for the answer; those bytes are the WebSocket
// stream's.
class BufferedSocket : public beast::buffered_read_stream<tcp::socket, beast::flat_buffer> {
public:
    BufferedSocket(tcp::socket socket, beast::flat_buffer readAhead)
        : buffered_read_stream(std::move(socket))
    {
        buffer() = std::move(readAhead);
    }
};

// The closing handshake's end, as for the plain socket underneath (found by the WebSocket stream).
inline void teardown(beast::role_type role, BufferedSocket& socket, beast::error_code& ec)
{
    websocket::teardown(role, socket.next_layer(), ec);
}

template<class TeardownHandler>
void async_teardown(beast::role_type role, BufferedSocket& socket, TeardownHandler&& handler)
{
    websocket::async_teardown(role, socket.next_layer(), std::forward<TeardownHandler>(handler));
}

} // namespace zintorel::devicelink
