// N boards (1, 10, 100) on loopback send pin readings as fast as they can while one thread sends commands
// to them round-robin through the registry. Prints the readings stored and the commands written per second.
//
//   devicelink_benchmark [seconds per size]

#include <devicelink/ConnectionRegistry.h>
#include <devicelink/DeviceServer.h>
#include <devicelink/DeviceSocketHandler.h>
#include <devicelink/Net.h>
#include <devicelink/testing/TestBoard.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using namespace zintorel;
using namespace zintorel::devicelink;

namespace {

// The registry, counting the readings that reach it.
class CountingStore final : public ConnectionStore {
public:
    ConnectionId AddConnection(std::shared_ptr<DeviceSocket> socket) override { return registry->AddConnection(std::move(socket)); }
    Result<std::shared_ptr<DeviceSocket>> GetConnection(ConnectionId id) const override { return registry->GetConnection(id); }
    Result<DeviceMetadata> GetConnectionMetadata(ConnectionId id) const override { return registry->GetConnectionMetadata(id); }
    Result<PinReadings> GetConnectionPinReadings(ConnectionId id) const override { return registry->GetConnectionPinReadings(id); }
    std::vector<ConnectionId> ListConnectionIds() const override { return registry->ListConnectionIds(); }
    void RemoveConnection(ConnectionId id) override { registry->RemoveConnection(id); }
    Status SetConnectionMetadata(ConnectionId id, std::string key, std::string value) override
    {
        return registry->SetConnectionMetadata(id, std::move(key), std::move(value));
    }
    Status SetConnectionPinReading(ConnectionId id, std::int64_t pin, std::string value) override
    {
        auto result = registry->SetConnectionPinReading(id, pin, std::move(value));
        if (result.HasValue())
            readingsStored.fetch_add(1, std::memory_order_relaxed);
        return result;
    }

    std::shared_ptr<ConnectionRegistry> registry { NewConnectionRegistry() };
    std::atomic<long> readingsStored { 0 };
};

// One board: writes readings back to back and drains the commands it is sent, on a thread of its own.
class Board : public std::enable_shared_from_this<Board> {
public:
    Board(std::uint16_t port, int pin, std::atomic<bool>& stopping, std::atomic<long>& received,
        std::atomic<long>& sent)
        : board(port)
        , reading("READING " + std::to_string(pin) + ":HIGH")
        , stopping(stopping)
        , received(received)
        , sent(sent)
    {
        board.stream.next_layer().set_option(tcp::no_delay(true));
        board.stream.text(true);
    }

    void Start()
    {
        DoWrite();
        DoRead();
        thread = std::thread([this] { board.ioContext.run(); });
    }

    // Closes the connection and waits for the board's thread, which ends with its last operation.
    void Stop()
    {
        net::post(board.ioContext, [this] {
            // Reset rather than close: the server need not drain what is still queued.
            beast::error_code ignored;
            board.stream.next_layer().set_option(net::socket_base::linger(true, 0), ignored);
            board.stream.next_layer().close(ignored);
        });
        thread.join();
    }

private:
    void DoWrite()
    {
        if (stopping)
            return;
        board.stream.async_write(net::buffer(reading), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec)
                return;
            self->sent.fetch_add(1, std::memory_order_relaxed);
            self->DoWrite();
        });
    }

    void DoRead()
    {
        board.stream.async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec)
                return;
            self->received.fetch_add(1, std::memory_order_relaxed);
            self->buffer.consume(self->buffer.size());
            self->DoRead();
        });
    }

    testing::TestBoard board;
    std::thread thread;
    beast::flat_buffer buffer;
    std::string reading;
    std::atomic<bool>& stopping;
    std::atomic<long>& received;
    std::atomic<long>& sent;
};

// One size; false, with the reason on standard error, when the server could not listen or a board could
// not connect. No thread of its own runs when it returns.
bool Measure(int boardCount, double seconds, bool sendCommands)
{
    auto store = std::make_shared<CountingStore>();
    DeviceServer server("127.0.0.1:0", NewDeviceSocketHandler(store, nullptr));
    if (auto listening = server.Listen(); listening.HasError()) {
        std::fprintf(stderr, "%s\n", listening.GetError().Render().c_str());
        return false;
    }
    std::thread serving([&] { (void)server.Serve(); });

    std::atomic<bool> stopping { false };
    std::atomic<long> commandsReceived { 0 };
    std::atomic<long> readingsSent { 0 };
    std::vector<std::shared_ptr<Board>> boards;
    boards.reserve(boardCount);
    try {
        for (int i = 0; i < boardCount; ++i)
            boards.push_back(std::make_shared<Board>(server.BoundPort(), i % 20, stopping, commandsReceived, readingsSent));
    } catch (boost::system::system_error const& error) {
        // No board has a thread yet: closing them and ending the server is all there is to stop.
        std::fprintf(stderr, "a board could not connect: %s\n", error.what());
        boards.clear();
        server.Shutdown();
        serving.join();
        return false;
    }
    while (store->ListConnectionIds().size() < static_cast<std::size_t>(boardCount))
        std::this_thread::yield();
    for (auto& board : boards)
        board->Start();

    std::atomic<bool> measuring { true };
    std::atomic<long> commandsWritten { 0 };
    std::thread commander([&] {
        auto ids = store->ListConnectionIds();
        std::size_t next = 0;
        while (measuring && sendCommands) {
            if (store->registry->SendCommand(ids[next], "WRITE 5 HIGH").HasValue())
                commandsWritten.fetch_add(1, std::memory_order_relaxed);
            next = (next + 1) % ids.size();
        }
    });

    auto readingsBefore = store->readingsStored.load();
    auto sentBefore = readingsSent.load();
    auto commandsBefore = commandsWritten.load();
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    auto readings = store->readingsStored.load() - readingsBefore;
    auto commands = commandsWritten.load() - commandsBefore;
    auto sent = readingsSent.load() - sentBefore;
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    measuring = false;
    commander.join();
    stopping = true;
    for (auto& board : boards)
        board->Stop();
    while (!store->ListConnectionIds().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.Shutdown();
    serving.join();
    boards.clear();

    std::printf("boards=%-4d commands=%-3s seconds=%.2f readings_sent_per_s=%-9.0f readings_stored_per_s=%-9.0f "
                "commands_written_per_s=%-8.0f\n",
        boardCount, sendCommands ? "on" : "off", elapsed, static_cast<double>(sent) / elapsed,
        static_cast<double>(readings) / elapsed, static_cast<double>(commands) / elapsed);
    return true;
}

} // namespace

int main(int argc, char** argv)
try {
    double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    std::printf("readings of 14-15 bytes, commands of 12 bytes (\"WRITE 5 HIGH\"), loopback\n");
    for (int boards : { 1, 10, 100 }) {
        if (!Measure(boards, seconds, false) || !Measure(boards, seconds, true))
            return 1;
    }
    return 0;
} catch (std::exception const& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
}
