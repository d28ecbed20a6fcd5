#pragma once

#include <devicelink/BufferedSocket.h>
#include <devicelink/DeviceSocket.h>
#include <devicelink/LinkErrors.h>
#include <devicelink/Net.h>
#include <zintorel/Result.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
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

// How many bytes of whole messages are read ahead of the read loop before reading pauses until it
// catches up.
inline constexpr std::size_t ReadAheadBytes = std::size_t { 64 } * 1024;

// An upgraded WebSocket connection. One thread reads (the read loop) while others write. The socket is
// only ever used on the connection's strand of the I/O threads, so a control-frame answer never
// interleaves with a data frame: the strand reads whole messages ahead into a small queue that the read
// loop takes them from, and a write waits for its completion there. Every handler holds the connection
// (it is made with make_shared), so it lives as long as an operation is pending, whoever else lets go of
// it; the callers' waits only order a write before its result and the end of reading before Close returns.
class WebSocketConnection final : public DeviceSocket, public std::enable_shared_from_this<WebSocketConnection> {
public:
    // `closeTimeLimit` bounds how long a closing handshake that the board started may take.
    WebSocketConnection(websocket::stream<BufferedSocket> stream, std::shared_ptr<IoRuntime> runtime,
        std::size_t readBufferBytes, std::size_t maxMessageBytes, std::chrono::milliseconds closeTimeLimit);
    WebSocketConnection(WebSocketConnection const&) = delete;
    WebSocketConnection& operator=(WebSocketConnection const&) = delete;
    ~WebSocketConnection() override;

    // Waits for the next whole data message, text or binary. Pings, pongs and the close handshake are
    // answered inside and never returned. Fails, once the messages that came before are handed out, when
    // the peer has sent a close frame or closed the connection, it broke, or a message grew past
    // `maxMessageBytes` (the connection is then closed with the "message too big" code). The first call
    // starts reading, which goes on until the connection is closed: whoever calls it keeps the connection
    // until it has called Close.
    Result<WebSocketMessage> ReadMessage();

    // Sends the text as one whole text message; fails when the write fails or takes longer than the
    // command write time limit, in which case the connection is closed.
    Status WriteMessage(std::string_view text) override;

    // Closes the connection's socket. A closing handshake that the board started is first given the close
    // time limit to end (the board closes its side once it has the answer); one that is still open then is
    // cut. Returns once reading has ended. Safe while another thread writes on it: the write then fails.
    void Close();

private:
    // These run on the strand.
    void DoReadSome();
    void OnReadSome(beast::error_code ec, std::size_t bytes);
    void CloseTooBig();
    void EndReading(beast::error_code ec);

    // First, so that it goes last: the stream and the timer belong to its I/O context.
    std::shared_ptr<IoRuntime> runtime;
    websocket::stream<BufferedSocket> stream;
    std::size_t readBufferBytes;
    std::size_t maxMessageBytes;
    std::chrono::milliseconds closeTimeLimit;
    net::steady_timer writeTimer;
    beast::flat_buffer readBuffer;

    // The messages read ahead, handed from the strand to the read loop. `queueMutex` is held only to
    // change these fields, never while anything else is called.
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<WebSocketMessage> readQueue;
    std::size_t queuedBytes { 0 };
    bool readStarted { false };
    bool readPaused { false };
    bool readEnded { false };
    // The board's close frame has come: the read loop ends while the handshake finishes.
    bool closeReceived { false };
    beast::error_code readError;
};

} // namespace zintorel::devicelink
