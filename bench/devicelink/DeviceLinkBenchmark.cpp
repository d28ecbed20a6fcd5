// N boards (1, 10, 100) on loopback send pin readings as fast as they can while one thread sends commands
// to them round-robin through the registry. Prints the readings stored and the commands written per second.
//
//   devicelink_benchmark [seconds per size]

#include <devicelink/ConnectionRegistry.h>
#include <devicelink/DeviceServer.h>
#include <devicelink/DeviceSocketHandler.h>
#include <devicelink/Net.h>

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

constexpr unsigned ClientThreadCount = 4;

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

// One board: writes readings back to back and drains the commands it is sent, on its own strand.
class Board : public std::enable_shared_from_this<Board> {
public:
    Board(net::io_context& ioContext, std::uint16_t port, int pin, std::atomic<bool>& stopping, std::atomic<long>& received)
        : stream(net::make_strand(ioContext))
        , reading("READING " + std::to_string(pin) + ":HIGH")
        , stopping(stopping)
        , received(received)
    {
        stream.next_layer().connect(tcp::endpoint(net::ip::address_v4::loopback(), port));
        stream.next_layer().set_option(tcp::no_delay(true));
        stream.handshake("127.0.0.1:" + std::to_string(port), "/");
        stream.text(true);
    }

    void Start()
    {
        net::dispatch(stream.get_executor(), [self = shared_from_this()] {
            self->DoWrite();
            self->DoRead();
        });
    }

    void Close()
    {
        net::dispatch(stream.get_executor(), [self = shared_from_this()] {
            beast::error_code ignored;
            self->stream.next_layer().close(ignored);
        });
    }

private:
    void DoWrite()
    {
        if (stopping)
            return;
        stream.async_write(net::buffer(reading), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (!ec)
                self->DoWrite();
        });
    }

    void DoRead()
    {
        stream.async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec)
                return;
            self->received.fetch_add(1, std::memory_order_relaxed);
            self->buffer.consume(self->buffer.size());
            self->DoRead();
        });
    }

    websocket::stream<tcp::socket> stream;
    beast::flat_buffer buffer;
    std::string reading;
    std::atomic<bool>& stopping;
    std::atomic<long>& received;
};

void Measure(int boardCount, double seconds, bool sendCommands)
{
    auto store = std::make_shared<CountingStore>();
    DeviceServer server("127.0.0.1:0", NewDeviceSocketHandler(store, nullptr));
    if (auto listening = server.Listen(); listening.HasError()) {
        std::fprintf(stderr, "%s\n", listening.GetError().Render().c_str());
        std::exit(1);
    }
    std::thread serving([&] { (void)server.Serve(); });

    net::io_context clientContext;
    auto work = net::make_work_guard(clientContext);
    std::vector<std::thread> clientThreads;
    for (unsigned i = 0; i < ClientThreadCount; ++i)
        clientThreads.emplace_back([&] { clientContext.run(); });

    std::atomic<bool> stopping { false };
    std::atomic<long> commandsReceived { 0 };
    std::vector<std::shared_ptr<Board>> boards;
    for (int i = 0; i < boardCount; ++i)
        boards.push_back(std::make_shared<Board>(clientContext, server.BoundPort(), i % 20, stopping, commandsReceived));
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
    auto commandsBefore = commandsWritten.load();
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    auto readings = store->readingsStored.load() - readingsBefore;
    auto commands = commandsWritten.load() - commandsBefore;
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    measuring = false;
    commander.join();
    stopping = true;
    for (auto& board : boards)
        board->Close();
    while (!store->ListConnectionIds().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.Shutdown();
    serving.join();
    boards.clear();
    work.reset();
    clientContext.stop();
    for (auto& thread : clientThreads)
        thread.join();

    std::printf("boards=%-4d commands=%-3s seconds=%.2f readings_stored_per_s=%-10.0f commands_written_per_s=%-10.0f "
                "(message sizes: reading %zu bytes, command 12 bytes)\n",
        boardCount, sendCommands ? "on" : "off", elapsed, readings / elapsed, commands / elapsed, std::string("READING 19:HIGH").size());
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    for (int boards : { 1, 10, 100 }) {
        Measure(boards, seconds, false);
        Measure(boards, seconds, true);
    }
}
