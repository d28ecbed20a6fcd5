#pragma once

#include <devicelink/DeviceSocket.h>
#include <devicelink/Net.h>
#include <zintorel/Result.h>

#include <cstddef>
#include <future>
#include <memory>
#include <string>
#include <string_view>

namespace zintorel::devicelink {

class IoRuntime;

enum class MessageType {
    Text,
    Binary,
};

struct WebSocketMessage {
    MessageType type { MessageType::Text };
    std::string payload;
};

// Error kind of a read that ended the connection (the peer closed it, it broke, or a message was too big).
inline constexpr char const* ConnectionEndedKind = "ConnectionEnded";

// An upgraded WebSocket connection. One thread reads (the read loop) while others write; both run their
// operations on the connection's strand and wait for them there, so a control-frame answer never
// interleaves with a data frame. Every operation waits for its completion before it returns, so no handler
// outlives the call that started it.
class WebSocketConnection final : public DeviceSocket {
public:
    WebSocketConnection(websocket::stream<tcp::socket> stream, std::shared_ptr<IoRuntime> runtime,
        std::size_t readBufferBytes, std::size_t maxMessageBytes);
    WebSocketConnection(WebSocketConnection const&) = delete;
    WebSocketConnection& operator=(WebSocketConnection const&) = delete;
    ~WebSocketConnection() override;

    // Waits for the next whole data message, text or binary. Pings, pongs and the close handshake are
    // answered inside and never returned. Fails once the peer has closed the connection, it broke, or the
    // message grew past `maxMessageBytes` (the connection is then closed with the "message too big" code).
    Result<WebSocketMessage> ReadMessage();

    // Sends the text as one whole text message; fails when the write fails or takes longer than the
    // command write time limit, in which case the connection is closed.
    Status WriteMessage(std::string_view text) override;

    // Closes the connection's socket. Safe while another thread waits on it: its operation then fails.
    void Close();

private:
    void DoReadSome();
    void OnReadSome(beast::error_code ec, std::size_t bytes);
    void CloseTooBig();

    // First, so that it goes last: the stream and the timer belong to its I/O context.
    std::shared_ptr<IoRuntime> runtime;
    websocket::stream<tcp::socket> stream;
    std::size_t readBufferBytes;
    std::size_t maxMessageBytes;
    net::steady_timer writeTimer;
    beast::flat_buffer readBuffer;
    MessageType readType { MessageType::Text };
    std::promise<beast::error_code> readDone;
};

} // namespace zintorel::devicelink
