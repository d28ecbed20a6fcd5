#include <devicelink/WebSocketConnection.h>

#include "IoRuntime.h"

#include <devicelink/ConnectionRegistry.h>

#include <future>
#include <utility>

namespace zintorel::devicelink {

WebSocketConnection::WebSocketConnection(websocket::stream<BufferedSocket> stream, std::shared_ptr<IoRuntime> runtime,
    std::size_t readBufferBytes, std::size_t maxMessageBytes, std::chrono::milliseconds closeTimeLimit)
    : runtime(std::move(runtime))
    , stream(std::move(stream))
    , readBufferBytes(readBufferBytes)
    , maxMessageBytes(maxMessageBytes)
    , closeTimeLimit(closeTimeLimit)
    , writeTimer(this->stream.get_executor())
{
    // Runs on the strand, inside a read. The stream answers a close frame and then waits for the board to
    // close its side, which a board may never do; the connection is over for the read loop at once.
    this->stream.control_callback([this](websocket::frame_type kind, beast::string_view) {
        if (kind != websocket::frame_type::close)
            return;
        std::lock_guard lock(queueMutex);
        closeReceived = true;
        queueChanged.notify_one();
    });
}

WebSocketConnection::~WebSocketConnection() = default;

Result<WebSocketMessage> WebSocketConnection::ReadMessage()
{
    std::unique_lock lock(queueMutex);
    if (!readStarted) {
        readStarted = true;
        net::post(stream.get_executor(), [this] { DoReadSome(); });
    }
    queueChanged.wait(lock, [this] { return !readQueue.empty() || readEnded || closeReceived; });
    // Messages that arrived before the end are still handed out, in order.
    if (readQueue.empty()) {
        if (!readEnded)
            return Error { std::string(ErrorKind::ConnectionEnded), "the device connection ended: the board sent a close frame" };
        return Error { std::string(ErrorKind::ConnectionEnded), "the device connection ended: " + readError.message() };
    }
    auto message = std::move(readQueue.front());
    readQueue.pop_front();
    queuedBytes -= message.payload.size();
    bool resume = readPaused && queuedBytes < ReadAheadBytes;
    if (resume)
        readPaused = false;
    lock.unlock();
    if (resume)
        net::post(stream.get_executor(), [this] { DoReadSome(); });
    return message;
}

void WebSocketConnection::DoReadSome()
{
    stream.async_read_some(readBuffer, readBufferBytes,
        [this](beast::error_code ec, std::size_t bytes) { OnReadSome(ec, bytes); });
}

void WebSocketConnection::OnReadSome(beast::error_code ec, std::size_t)
{
    if (ec)
        return EndReading(ec);
    if (readBuffer.size() > maxMessageBytes)
        return CloseTooBig();
    if (!stream.is_message_done())
        return DoReadSome();

    WebSocketMessage message { stream.got_text() ? MessageType::Text : MessageType::Binary,
        beast::buffers_to_string(readBuffer.data()) };
    readBuffer.consume(readBuffer.size());
    bool pause = false;
    {
        std::lock_guard lock(queueMutex);
        queuedBytes += message.payload.size();
        readQueue.push_back(std::move(message));
        pause = queuedBytes >= ReadAheadBytes;
        readPaused = pause;
    }
    queueChanged.notify_one();
    if (!pause)
        DoReadSome();
}

void WebSocketConnection::CloseTooBig()
{
    // Tell the board why, then drop it, whether or not it answers the close within the stream's close
    // time limit.
    stream.async_close(websocket::close_code::too_big, [this](beast::error_code) {
        beast::error_code ignored;
        beast::get_lowest_layer(stream).close(ignored);
        EndReading(websocket::error::message_too_big);
    });
}

void WebSocketConnection::EndReading(beast::error_code ec)
{
    // The last thing reading does: once the read loop sees the end it may destroy this connection, so
    // nothing here touches it after the lock is released.
    std::lock_guard lock(queueMutex);
    readEnded = true;
    readError = ec;
    queueChanged.notify_one();
}

Status WebSocketConnection::WriteMessage(std::string_view text)
{
    // Both the write and its timer complete on the strand before the caller goes on, so nothing that
    // refers to this frame outlives it.
    struct WriteState {
        beast::error_code ec {};
        bool writeFinished { false };
        bool timerFinished { false };
        bool timedOut { false };
        std::promise<void> done {};
    } state;
    auto done = state.done.get_future();

    net::dispatch(stream.get_executor(), [this, &state, text] {
        writeTimer.expires_after(CommandWriteTimeLimit);
        writeTimer.async_wait([this, &state](beast::error_code ec) {
            if (!ec && !state.writeFinished) {
                // The board has stopped reading. A half-written message leaves the connection unusable,
                // so close it: the write fails now, and the read loop ends and removes the record.
                state.timedOut = true;
                beast::error_code ignored;
                beast::get_lowest_layer(stream).close(ignored);
            }
            state.timerFinished = true;
            if (state.writeFinished)
                state.done.set_value();
        });
        stream.text(true);
        stream.async_write(net::buffer(text.data(), text.size()), [this, &state](beast::error_code ec, std::size_t) {
            state.ec = ec;
            state.writeFinished = true;
            writeTimer.cancel();
            if (state.timerFinished)
                state.done.set_value();
        });
    });
    done.get();

    if (state.timedOut)
        return Error { std::string(ErrorKind::WriteTimedOut),
            "the write did not finish within " + std::to_string(CommandWriteTimeLimit.count()) + " ms" };
    if (state.ec)
        return Error { std::string(ErrorKind::WriteFailed), state.ec.message() };
    return {};
}

void WebSocketConnection::Close()
{
    std::unique_lock lock(queueMutex);
    bool const reading = readStarted;
    if (reading)
        queueChanged.wait_for(lock, closeTimeLimit, [this] { return readEnded; });
    lock.unlock();

    std::promise<void> closed;
    auto done = closed.get_future();
    net::dispatch(stream.get_executor(), [this, &closed] {
        beast::error_code ignored;
        beast::get_lowest_layer(stream).shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(stream).close(ignored);
        closed.set_value();
    });
    done.get();

    // The read under way fails now that the socket is closed; nothing may run on this connection after.
    lock.lock();
    if (reading)
        queueChanged.wait(lock, [this] { return readEnded; });
}

} // namespace zintorel::devicelink
