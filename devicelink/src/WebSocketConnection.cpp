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
    // Runs on the strand, inside a read, whose handler holds the connection. The stream answers a close
    // frame and then waits for the board to close its side, which a board may never do; the connection is
    // over for the read loop at once.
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
        net::post(stream.get_executor(), [self = shared_from_this()] { self->DoReadSome(); });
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
        net::post(stream.get_executor(), [self = shared_from_this()] { self->DoReadSome(); });
    return message;
}

void WebSocketConnection::DoReadSome()
{
    stream.async_read_some(readBuffer, readBufferBytes, beast::bind_front_handler(&WebSocketConnection::OnReadSome, shared_from_this()));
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
    stream.async_close(websocket::close_code::too_big, [self = shared_from_this()](beast::error_code) {
        beast::error_code ignored;
        beast::get_lowest_layer(self->stream).close(ignored);
        self->EndReading(websocket::error::message_too_big);
    });
}

void WebSocketConnection::EndReading(beast::error_code ec)
{
    // The last thing reading does: no further read is started, so the handler's hold on the connection is
    // its last one.
    std::lock_guard lock(queueMutex);
    readEnded = true;
    readError = ec;
    queueChanged.notify_one();
}

Status WebSocketConnection::WriteMessage(std::string_view text)
{
    // The write and its timer share what they need, the text included, with each other and with the
    // caller, who waits for both to complete on the strand only to learn the result.
    struct WriteState {
        std::string text;
        beast::error_code ec {};
        bool writeFinished { false };
        bool timerFinished { false };
        bool timedOut { false };
        std::promise<void> done {};
    };
    auto state = std::make_shared<WriteState>();
    state->text = text;
    auto done = state->done.get_future();

    net::dispatch(stream.get_executor(), [self = shared_from_this(), state] {
        self->writeTimer.expires_after(CommandWriteTimeLimit);
        self->writeTimer.async_wait([self, state](beast::error_code ec) {
            if (!ec && !state->writeFinished) {
                // The board has stopped reading. A half-written message leaves the connection unusable,
                // so close it: the write fails now, and the read loop ends and removes the record.
                state->timedOut = true;
                beast::error_code ignored;
                beast::get_lowest_layer(self->stream).close(ignored);
            }
            state->timerFinished = true;
            if (state->writeFinished)
                state->done.set_value();
        });
        self->stream.text(true);
        self->stream.async_write(net::buffer(state->text), [self, state](beast::error_code ec, std::size_t) {
            state->ec = ec;
            state->writeFinished = true;
            self->writeTimer.cancel();
            if (state->timerFinished)
                state->done.set_value();
        });
    });
    done.get();

    if (state->timedOut)
        return Error { std::string(ErrorKind::WriteTimedOut),
            "the write did not finish within " + std::to_string(CommandWriteTimeLimit.count()) + " ms" };
    if (state->ec)
        return Error { std::string(ErrorKind::WriteFailed), state->ec.message() };
    return {};
}

void WebSocketConnection::Close()
{
    std::unique_lock lock(queueMutex);
    bool const reading = readStarted;
    if (reading)
        queueChanged.wait_for(lock, closeTimeLimit, [this] { return readEnded; });
    lock.unlock();

    auto closed = std::make_shared<std::promise<void>>();
    auto done = closed->get_future();
    net::dispatch(stream.get_executor(), [self = shared_from_this(), closed] {
        beast::error_code ignored;
        beast::get_lowest_layer(self->stream).shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(self->stream).close(ignored);
        closed->set_value();
    });
    done.get();

    // The read under way fails now that the socket is closed: Close returns once reading has ended.
    lock.lock();
    if (reading)
        queueChanged.wait(lock, [this] { return readEnded; });
}

} // namespace zintorel::devicelink
