#include "ObservedStore.h"

#include <devicelink/DescriptorLimit.h>
#include <devicelink/DeviceServer.h>
#include <devicelink/LinkProtocol.h>
#include <devicelink/testing/ProcessUsage.h>
#include <devicelink/testing/TestBoard.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

namespace zintorel::devicelink {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using testing::AwaitUsageAtOrBelow;
using testing::Exchange;
using testing::TestBoard;
using testing::UsageOf;

class RecordingLog final : public LogWriter {
public:
    Result<std::size_t> Write(std::string_view bytes) override
    {
        std::lock_guard lock(mutex);
        text += bytes;
        return bytes.size();
    }
    std::string Text()
    {
        std::lock_guard lock(mutex);
        return text;
    }

private:
    std::mutex mutex;
    std::string text;
};

// The descriptors of this process whose local TCP port is the given one, with whether each is close-on-exec.
std::vector<bool> CloseOnExecOfSocketsOnPort(std::uint16_t port)
{
    std::vector<bool> found;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int const descriptor = std::stoi(entry.path().filename().string());
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            continue;
        std::uint16_t local = 0;
        if (address.ss_family == AF_INET)
            local = ntohs(reinterpret_cast<sockaddr_in const&>(address).sin_port);
        else if (address.ss_family == AF_INET6)
            local = ntohs(reinterpret_cast<sockaddr_in6 const&>(address).sin6_port);
        if (local == port)
            found.push_back((::fcntl(descriptor, F_GETFD) & FD_CLOEXEC) != 0);
    }
    return found;
}

class DeviceServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<DeviceServer>("127.0.0.1:0", NewDeviceSocketHandler(store, log), options);
        auto listening = server->Listen();
        ASSERT_TRUE(listening.HasValue()) << listening.GetError().Render();
        port = server->BoundPort();
        ASSERT_NE(port, 0);
        serving = std::async(std::launch::async, [this] { return server->Serve(); });
    }

    void TearDown() override
    {
        server->Shutdown();
        auto served = serving.get();
        ASSERT_TRUE(served.HasError());
        EXPECT_EQ(served.GetError().kind, ErrorKind::ServerClosed) << served.GetError().Render();
        // Every board of the test has gone by now; wait for their read loops to see it.
        EXPECT_TRUE(store->WaitUntil([&] { return store->ListConnectionIds().empty(); }));
    }

    // Connects a board and waits until it is registered; returns its id.
    ConnectionId Connect(std::unique_ptr<TestBoard>& board, int receiveBufferBytes = 0)
    {
        auto before = store->ListConnectionIds();
        board = std::make_unique<TestBoard>(port, receiveBufferBytes);
        ConnectionId id = -1;
        EXPECT_TRUE(store->WaitUntil([&] {
            for (auto candidate : store->ListConnectionIds()) {
                if (std::find(before.begin(), before.end(), candidate) == before.end())
                    id = candidate;
            }
            return id >= 0;
        }));
        return id;
    }

    bool WaitForReading(ConnectionId id, std::int64_t pin, std::string const& value)
    {
        return store->WaitUntil([&] {
            auto readings = store->GetConnectionPinReadings(id);
            return readings.HasValue() && readings.Value().contains(pin) && readings.Value().at(pin) == value;
        });
    }

    // A board still served both ways: its reading reaches the store, and a command reaches it whole.
    void ExpectServedBothWays(TestBoard& board, ConnectionId id, std::int64_t pin, std::string const& level, std::string const& command)
    {
        board.SendText("READING " + std::to_string(pin) + ":" + level);
        EXPECT_TRUE(WaitForReading(id, pin, level));
        ASSERT_TRUE(store->registry->SendCommand(id, command).HasValue());
        EXPECT_EQ(board.Read().Value(), command);
    }

    bool WaitForRemoval(ConnectionId id)
    {
        return store->WaitUntil([&] { return store->GetConnectionMetadata(id).HasError(); });
    }

    DeviceServerOptions options;
    std::shared_ptr<ObservedStore> store { std::make_shared<ObservedStore>() };
    std::shared_ptr<RecordingLog> log { std::make_shared<RecordingLog>() };
    std::unique_ptr<DeviceServer> server;
    std::uint16_t port { 0 };
    std::future<Status> serving;
};

TEST_F(DeviceServerTest, BoardsAreRegisteredTheirMessagesLandAndAReconnectStartsAfresh)
{
    std::unique_ptr<TestBoard> first, second;
    EXPECT_EQ(Connect(first), 0);
    EXPECT_EQ(Connect(second), 1);

    first->SendText("META Name:Lab");
    first->SendText("READING 13:HIGH");
    // Binary messages are read like text ones.
    second->SendBinary("  META Name:Bench ");
    second->SendBinary("READING 5:LOW");
    ASSERT_TRUE(WaitForReading(0, 13, "HIGH"));
    ASSERT_TRUE(WaitForReading(1, 5, "LOW"));
    EXPECT_EQ(store->GetConnectionMetadata(0).Value(), (DeviceMetadata { { "Name", "Lab" } }));
    EXPECT_EQ(store->GetConnectionMetadata(1).Value(), (DeviceMetadata { { "Name", "Bench" } }));

    first.reset();
    ASSERT_TRUE(WaitForRemoval(0));
    EXPECT_THAT(store->ListConnectionIds(), ElementsAre(1));

    EXPECT_EQ(Connect(first), 2);
    EXPECT_THAT(store->GetConnectionMetadata(2).Value(), IsEmpty());
    EXPECT_THAT(store->GetConnectionPinReadings(2).Value(), IsEmpty());
    EXPECT_THAT(store->ListConnectionIds(), UnorderedElementsAre(1, 2));

    // The opening line is written before the first message is read.
    first->SendText("READING 1:LOW");
    ASSERT_TRUE(WaitForReading(2, 1, "LOW"));
    auto logged = log->Text();
    EXPECT_THAT(logged, HasSubstr("device connection 0 opened"));
    EXPECT_THAT(logged, HasSubstr("device connection 0 message: READING 13:HIGH"));
    EXPECT_THAT(logged, HasSubstr("device connection 2 opened"));
}

struct RefusedRequest {
    std::string name;
    http::verb method;
    std::vector<std::pair<http::field, std::string>> fields;
    http::status expected;
};

TEST_F(DeviceServerTest, RefusedUpgradesAreAnsweredAndRegisterNothing)
{
    std::string const host = "127.0.0.1:" + std::to_string(port);
    auto const upgrade = std::vector<std::pair<http::field, std::string>> {
        { http::field::host, host },
        { http::field::connection, "Upgrade" },
        { http::field::upgrade, "websocket" },
        { http::field::sec_websocket_version, "13" },
        { http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==" },
    };
    auto with = [&](std::vector<std::pair<http::field, std::string>> const& changes) {
        auto fields = upgrade;
        for (auto const& change : changes) {
            std::erase_if(fields, [&](auto const& field) { return field.first == change.first; });
            if (!change.second.empty())
                fields.push_back(change);
        }
        return fields;
    };

    std::vector<RefusedRequest> const requests {
        { "post", http::verb::post, upgrade, http::status::method_not_allowed },
        { "delete", http::verb::delete_, {}, http::status::method_not_allowed },
        { "plain get", http::verb::get, { { http::field::host, host } }, http::status::bad_request },
        { "no key", http::verb::get, with({ { http::field::sec_websocket_key, "" } }), http::status::bad_request },
        { "short key", http::verb::get, with({ { http::field::sec_websocket_key, "c2hvcnQ=" } }), http::status::bad_request },
        { "old version", http::verb::get, with({ { http::field::sec_websocket_version, "8" } }), http::status::bad_request },
        { "no upgrade token", http::verb::get, with({ { http::field::connection, "keep-alive" } }), http::status::bad_request },
        { "foreign origin", http::verb::get, with({ { http::field::origin, "http://elsewhere.example" } }), http::status::forbidden },
        { "origin on another port", http::verb::get, with({ { http::field::origin, "http://127.0.0.1:1" } }), http::status::forbidden },
        { "origin that is no URL", http::verb::get, with({ { http::field::origin, "null" } }), http::status::forbidden },
    };
    for (auto const& refused : requests) {
        http::request<http::string_body> request { refused.method, "/anything", 11 };
        for (auto const& [field, value] : refused.fields)
            request.set(field, value);
        auto response = Exchange(port, request);
        EXPECT_EQ(response.result(), refused.expected) << refused.name;
    }
    EXPECT_THAT(store->ListConnectionIds(), IsEmpty());

    // The request's own host as origin, in any case, is accepted; so is any path.
    http::request<http::string_body> sameOrigin { http::verb::get, "/some/path?x=1", 11 };
    for (auto const& [field, value] : with({ { http::field::origin, "HTTP://127.0.0.1:" + std::to_string(port) } }))
        sameOrigin.set(field, value);
    EXPECT_EQ(Exchange(port, sameOrigin).result(), http::status::switching_protocols);
    // That exchange's connection is gone again once the client's socket closed.
    EXPECT_TRUE(store->WaitUntil([&] { return store->GetConnectionMetadata(0).HasError(); }));
}

TEST_F(DeviceServerTest, AnOriginIsTrustedOnlyBesideAHostThatIsAnAddressOrLocalhost)
{
    struct HostCase {
        std::string host;
        std::string origin; // none when empty
        http::status expected;
    };
    auto const p = std::to_string(port);
    std::vector<HostCase> const cases {
        // A name that resolves to this machine, with a matching Origin: a page of that site.
        { "rebind.example:" + p, "http://rebind.example:" + p, http::status::forbidden },
        { "rebind.example", "http://rebind.example", http::status::forbidden },
        { "127.0.0.1.example:" + p, "http://127.0.0.1.example:" + p, http::status::forbidden },
        { "::1", "http://::1", http::status::forbidden },
        { "[::1:" + p, "http://[::1:" + p, http::status::forbidden },
        { "127.0.0.1:x", "http://127.0.0.1:x", http::status::forbidden },
        // Addresses and localhost, with or without a port.
        { "127.0.0.1", "http://127.0.0.1", http::status::switching_protocols },
        { "localhost:" + p, "http://localhost:" + p, http::status::switching_protocols },
        { "LocalHost", "http://localhost", http::status::switching_protocols },
        { "[::1]:" + p, "http://[::1]:" + p, http::status::switching_protocols },
        { "[::1]", "https://[::1]", http::status::switching_protocols },
        // Boards send no Origin: any Host goes.
        { "board.example:" + p, "", http::status::switching_protocols },
    };
    for (auto const& [host, origin, expected] : cases) {
        http::request<http::string_body> request { http::verb::get, "/", 11 };
        request.set(http::field::host, host);
        request.set(http::field::connection, "Upgrade");
        request.set(http::field::upgrade, "websocket");
        request.set(http::field::sec_websocket_version, "13");
        request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
        if (!origin.empty())
            request.set(http::field::origin, origin);
        EXPECT_EQ(Exchange(port, request).result(), expected) << host << " " << origin;
    }
}

// One text frame as a client sends it: final, masked.
std::string MaskedTextFrame(std::string const& payload)
{
    std::string frame { '\x81', static_cast<char>(0x80 | payload.size()) };
    char const mask[4] = { 0x12, 0x34, 0x56, 0x78 };
    frame.append(mask, 4);
    for (std::size_t i = 0; i < payload.size(); ++i)
        frame += static_cast<char>(payload[i] ^ mask[i % 4]);
    return frame;
}

TEST_F(DeviceServerTest, FramesSentWithTheUpgradeRequestBelongToTheConnection)
{
    std::string const request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                                "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
    net::io_context ioContext;
    auto connect = [&] {
        tcp::socket socket(ioContext);
        socket.connect(tcp::endpoint(net::ip::address_v4::loopback(), port));
        return socket;
    };

    // The request and a whole frame in one write, before the answer.
    auto whole = connect();
    net::write(whole, net::buffer(request + MaskedTextFrame("META Name:Adiantada")));
    ASSERT_TRUE(store->WaitUntil([&] {
        auto metadata = store->GetConnectionMetadata(0);
        return metadata.HasValue() && metadata.Value().contains("Name");
    }));
    EXPECT_EQ(store->GetConnectionMetadata(0).Value().at("Name"), "Adiantada");

    // The request and the first bytes of a frame; the rest once the upgrade has been answered.
    auto split = connect();
    auto const frame = MaskedTextFrame("READING 7:HIGH");
    net::write(split, net::buffer(request + frame.substr(0, 3)));
    beast::flat_buffer buffer;
    http::response<http::empty_body> answer;
    http::read(split, buffer, answer);
    EXPECT_EQ(answer.result(), http::status::switching_protocols);
    net::write(split, net::buffer(frame.substr(3)));
    EXPECT_TRUE(WaitForReading(1, 7, "HIGH"));
}

TEST_F(DeviceServerTest, AnUpgradeRequestWithABodyIsRefused)
{
    std::string const request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                                "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    struct BodyCase {
        std::string name;
        std::string rest; // the last header fields, the blank line and the body
        http::status expected;
    };
    std::vector<BodyCase> const cases {
        { "a length and a body", "Content-Length: 5\r\n\r\nhello", http::status::bad_request },
        { "chunked", "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", http::status::bad_request },
        { "chunked, with no chunk", "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", http::status::bad_request },
        { "a length of 0", "Content-Length: 0\r\n\r\n", http::status::switching_protocols },
    };
    net::io_context ioContext;
    for (auto const& [name, rest, expected] : cases) {
        tcp::socket socket(ioContext);
        socket.connect(tcp::endpoint(net::ip::address_v4::loopback(), port));
        net::write(socket, net::buffer(request + rest));
        beast::flat_buffer buffer;
        http::response<http::string_body> answer;
        beast::error_code ec;
        http::read(socket, buffer, answer, ec);
        EXPECT_FALSE(ec) << name << ": " << ec.message();
        EXPECT_EQ(answer.result(), expected) << name;
        if (answer.result() != http::status::switching_protocols) {
            // And the connection is closed.
            char byte;
            EXPECT_EQ(socket.read_some(net::buffer(&byte, 1), ec), 0U) << name;
            EXPECT_EQ(ec, net::error::eof) << name;
        }
    }
    // Only the last one was registered, and it is gone with its socket.
    EXPECT_TRUE(WaitForRemoval(0));
    EXPECT_THAT(store->ListConnectionIds(), IsEmpty());
}

TEST_F(DeviceServerTest, ABoardThatSendsACloseButKeepsItsSocketIsRemovedAndAnswered)
{
    std::unique_ptr<TestBoard> board;
    auto id = Connect(board);
    // A close frame (code 1000), masked, written on the socket itself; the board never closes its side.
    std::string const frame { '\x88', '\x82', 0x12, 0x34, 0x56, 0x78, 0x03 ^ 0x12, static_cast<char>(0xe8 ^ 0x34) };
    auto& socket = beast::get_lowest_layer(board->stream);
    net::write(socket, net::buffer(frame));
    EXPECT_TRUE(WaitForRemoval(id));

    // The close is answered with the same code.
    std::string received;
    beast::error_code ec;
    char bytes[64];
    while (!ec && received.size() < 4)
        received.append(bytes, socket.read_some(net::buffer(bytes), ec));
    EXPECT_EQ(received.substr(0, 4), std::string("\x88\x02\x03\xe8", 4));

    // After the close wait the server's socket is closed: only the listening socket is left on the port.
    auto const bound = std::chrono::steady_clock::now() + std::chrono::seconds { 20 };
    while (CloseOnExecOfSocketsOnPort(port).size() > 1 && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds { 20 });
    EXPECT_EQ(CloseOnExecOfSocketsOnPort(port).size(), 1U);
}

TEST_F(DeviceServerTest, SendCommandArrivesAsOneWholeTextMessage)
{
    std::unique_ptr<TestBoard> board;
    auto id = Connect(board);

    ASSERT_TRUE(store->registry->SendCommand(id, "WRITE 5 HIGH").HasValue());
    auto received = board->Read();
    ASSERT_TRUE(received.HasValue()) << received.GetError().message;
    EXPECT_EQ(received.Value(), "WRITE 5 HIGH");
    EXPECT_TRUE(board->lastWasText);

    // Longer than the write buffer: still one message.
    std::string longCommand(5000, 'x');
    ASSERT_TRUE(store->registry->SendCommand(id, longCommand).HasValue());
    EXPECT_EQ(board->Read().Value(), longCommand);

    // Nothing ever answers a board's message.
    board->SendText("META Name:Quiet");
    board->SendText("READ 13");
    ASSERT_TRUE(store->WaitUntil([&] { return store->GetConnectionMetadata(id).Value().contains("Name"); }));
    ASSERT_TRUE(store->registry->SendCommand(id, "READ 13").HasValue());
    EXPECT_EQ(board->Read().Value(), "READ 13");
}

TEST_F(DeviceServerTest, CommandsPingsAndReadingsOnOneConnectionAtOnce)
{
    std::unique_ptr<TestBoard> board;
    auto id = Connect(board);
    constexpr int count = 300;

    std::atomic<int> pongs { 0 };
    board->stream.control_callback([&](websocket::frame_type kind, beast::string_view) {
        if (kind == websocket::frame_type::pong)
            ++pongs;
    });

    // The back end writes while the read loop reads and answers pings on the same connection.
    auto sender = std::async(std::launch::async, [&] {
        int failures = 0;
        for (int i = 0; i < count; ++i)
            failures += store->registry->SendCommand(id, "WRITE " + std::to_string(i) + " HIGH").HasError();
        return failures;
    });
    for (int i = 0; i < count; ++i) {
        board->stream.ping({});
        board->SendText("READING " + std::to_string(i % 7) + ":" + std::to_string(i));
    }
    for (int i = 0; i < count; ++i) {
        auto received = board->Read();
        ASSERT_TRUE(received.HasValue()) << received.GetError().message;
        ASSERT_EQ(received.Value(), "WRITE " + std::to_string(i) + " HIGH");
    }
    EXPECT_EQ(sender.get(), 0);
    EXPECT_TRUE(WaitForReading(id, (count - 1) % 7, std::to_string(count - 1)));
    EXPECT_GT(pongs.load(), 0);
}

TEST_F(DeviceServerTest, ABurstOfMessagesLandsWholeAndInOrder)
{
    std::unique_ptr<TestBoard> board;
    auto id = Connect(board);

    // Far more than is read ahead at once while the read loop is stalled, so reading pauses, and resumes
    // once the loop goes on.
    constexpr int count = 1600;
    std::string const padding(100, 'p');
    store->AdmitReadings(false);
    auto sending = std::async(std::launch::async, [&] {
        for (int i = 0; i < count; ++i)
            board->SendText("READING " + std::to_string(i) + ":" + padding);
    });
    // Should the socket buffers hold less than this burst, the stalled loop must be let go for the
    // sending to finish.
    sending.wait_for(std::chrono::seconds { 20 });
    store->AdmitReadings(true);
    sending.get();
    for (int i = 0; i < count; ++i)
        board->SendText("META Last:" + std::to_string(i));
    ASSERT_TRUE(store->WaitUntil([&] {
        auto metadata = store->GetConnectionMetadata(id).Value();
        return metadata.contains("Last") && metadata.at("Last") == std::to_string(count - 1);
    }));
    auto readings = store->GetConnectionPinReadings(id).Value();
    EXPECT_EQ(readings.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(readings.at(count - 1), padding);
}

TEST_F(DeviceServerTest, ABoardThatStopsReadingFailsItsWriteAndOthersGoOn)
{
    std::unique_ptr<TestBoard> stalled, healthy;
    auto stalledId = Connect(stalled, 4096);
    auto healthyId = Connect(healthy);

    // The stalled board never reads: once the socket buffers are full a write cannot finish.
    std::string const bulk(60000, 'w');
    Status sent;
    for (int i = 0; i < 2000 && sent.HasValue(); ++i)
        sent = store->registry->SendCommand(stalledId, bulk);
    ASSERT_TRUE(sent.HasError()) << "the writes never blocked";
    EXPECT_EQ(sent.GetError().kind, ErrorKind::CommandWriteFailed);
    EXPECT_EQ(sent.GetError().Field("ConnectionId"), stalledId);
    EXPECT_THAT(sent.GetError().message, HasSubstr("did not finish within 2000 ms"));

    // The registry is free again, and the connection that timed out is closed and removed.
    ASSERT_TRUE(store->registry->SendCommand(healthyId, "WRITE 1 LOW").HasValue());
    EXPECT_EQ(healthy->Read().Value(), "WRITE 1 LOW");
    EXPECT_TRUE(WaitForRemoval(stalledId));
    healthy->SendText("READING 2:HIGH");
    EXPECT_TRUE(WaitForReading(healthyId, 2, "HIGH"));
}

TEST_F(DeviceServerTest, AnOversizedMessageClosesOnlyItsConnection)
{
    std::unique_ptr<TestBoard> large, other;
    auto largeId = Connect(large);
    auto otherId = Connect(other);

    // The largest message read is stored whole.
    std::string const prefix = "META Blob:";
    std::string const value(MaxMessageBytes - prefix.size(), 'v');
    large->SendText(prefix + value);
    ASSERT_TRUE(store->WaitUntil([&] { return store->GetConnectionMetadata(largeId).Value().contains("Blob"); }));
    EXPECT_EQ(store->GetConnectionMetadata(largeId).Value().at("Blob"), value);

    // One byte more ends that connection, with the "message too big" close code, even though the board
    // does not answer the close.
    large->SendBinary(std::string(MaxMessageBytes + 1, 'b'));
    EXPECT_TRUE(WaitForRemoval(largeId));
    auto ended = large->Read();
    EXPECT_TRUE(ended.HasError());
    EXPECT_EQ(large->stream.reason().code, websocket::close_code::too_big);

    ExpectServedBothWays(*other, otherId, 3, "LOW", "MODE 3 IN");
}

TEST_F(DeviceServerTest, ShutdownStopsAcceptingAndKeepsUpgradedBoards)
{
    std::unique_ptr<TestBoard> board;
    auto id = Connect(board);

    server->Shutdown();
    auto served = serving.get();
    ASSERT_TRUE(served.HasError());
    EXPECT_EQ(served.GetError().kind, ErrorKind::ServerClosed);
    serving = std::async(std::launch::deferred, [] { return Status { Error { std::string(ErrorKind::ServerClosed), "" } }; });

    EXPECT_THROW(TestBoard late(port), boost::system::system_error);

    ExpectServedBothWays(*board, id, 9, "HIGH", "WRITE 9 LOW");
}

// A burst of boards far past the pending limit. Under the sanitizers, on a busy machine, a board of the
// burst can take longer than the real eviction age between connecting and sending its request, so here no
// board of the burst reaches the age: what the test shows is that young connections over the limit are
// not closed. How long a burst takes with the real age is the burst benchmark's to measure.
class DeviceServerBurstTest : public DeviceServerTest {
protected:
    DeviceServerBurstTest() { options.evictionAge = UpgradeRequestTimeLimit; }
};

TEST_F(DeviceServerBurstTest, AThousandBoardsThatConnectAtOnceAreAllUpgradedAndServed)
{
    constexpr int count = 1000;
    // Both ends of every connection are in this process, with an I/O context for each board.
    ASSERT_GE(RaiseDescriptorLimit(), 6U * count);
    // The baseline: the server after one board came and went (so that its I/O threads have their poller)
    // and that board's thread ended.
    int const threadsBefore = UsageOf("self").threads;
    {
        std::unique_ptr<TestBoard> first;
        auto id = Connect(first);
        first.reset();
        ASSERT_TRUE(WaitForRemoval(id));
    }
    auto const bound = std::chrono::steady_clock::now() + std::chrono::seconds { 20 };
    while (UsageOf("self").threads > threadsBefore && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds { 10 });
    auto const baseline = UsageOf("self");

    // Each board on a thread of its own, all let go at once; each reports its reading and waits for its
    // command, then holds its connection until every board has had its command.
    std::atomic<int> upgraded { 0 }, commanded { 0 };
    std::promise<void> go, release;
    std::shared_future<void> goSignal = go.get_future(), releaseSignal = release.get_future();
    std::vector<std::thread> boards;
    boards.reserve(count);
    for (int i = 0; i < count; ++i) {
        boards.emplace_back([&, i] {
            goSignal.wait();
            try {
                TestBoard board(port);
                ++upgraded;
                board.SendText("READING " + std::to_string(i) + ":HIGH");
                auto command = board.Read();
                if (command.HasValue() && command.Value() == "WRITE " + std::to_string(i) + " LOW")
                    ++commanded;
                releaseSignal.wait();
            } catch (boost::system::system_error const&) {
                // Refused or closed during the handshake: not counted.
            }
        });
    }
    go.set_value();

    // Every board's reading lands; each gets the command for its pin.
    std::map<ConnectionId, std::int64_t> pins;
    store->WaitUntil([&] {
        pins.clear();
        for (auto id : store->ListConnectionIds()) {
            auto readings = store->GetConnectionPinReadings(id);
            if (readings.HasValue() && readings.Value().size() == 1)
                pins[id] = readings.Value().begin()->first;
        }
        return pins.size() == count;
    });
    EXPECT_EQ(pins.size(), static_cast<std::size_t>(count));
    // A board whose reading did not land still gets a command, a wrong one, so that its thread ends.
    for (auto id : store->ListConnectionIds()) {
        auto const command = pins.contains(id) ? "WRITE " + std::to_string(pins[id]) + " LOW" : std::string("WRITE -1 LOW");
        EXPECT_TRUE(store->registry->SendCommand(id, command).HasValue()) << id;
    }
    // Each command is in its board's socket by now.
    release.set_value();
    for (auto& thread : boards)
        thread.join();
    EXPECT_EQ(upgraded, count);
    EXPECT_EQ(commanded, count);

    // Every connection's thread and descriptor is given back.
    EXPECT_TRUE(store->WaitUntil([&] { return store->ListConnectionIds().empty(); }));
    auto const after = AwaitUsageAtOrBelow("self", baseline, std::chrono::seconds { 20 });
    EXPECT_LE(after.threads, baseline.threads);
    EXPECT_LE(after.descriptors, baseline.descriptors);
}

TEST_F(DeviceServerTest, TheListeningSocketAndBoardConnectionsAreNotInheritedByStartedPrograms)
{
    std::unique_ptr<TestBoard> board;
    auto id = Connect(board);
    board->SendText("READING 2:LOW");
    ASSERT_TRUE(WaitForReading(id, 2, "LOW"));

    // The listening socket and the accepted connection; the test board's own socket has another local port.
    auto const flags = CloseOnExecOfSocketsOnPort(port);
    EXPECT_EQ(flags.size(), 2U);
    EXPECT_THAT(flags, ::testing::Each(true));
}

std::string const UpgradeRequestStart = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
std::string const UpgradeRequestRest = "Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                                       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";

// A client that has begun its request and not finished it.
class SlowClient {
public:
    explicit SlowClient(std::uint16_t port)
        : socket(ioContext)
    {
        socket.connect(tcp::endpoint(net::ip::address_v4::loopback(), port));
        net::write(socket, net::buffer(UpgradeRequestStart));
    }

    // Waits, within a generous bound, until the server has closed the connection, writing a byte of a
    // header every 50 ms meanwhile when dripping. False when it stayed open.
    bool WaitForClose(bool drip = false)
    {
        auto const bound = std::chrono::steady_clock::now() + std::chrono::seconds { 20 };
        while (std::chrono::steady_clock::now() < bound) {
            if (drip)
                (void)::send(socket.native_handle(), "x", 1, MSG_NOSIGNAL);
            pollfd ready { socket.native_handle(), POLLIN, 0 };
            if (::poll(&ready, 1, 50) > 0) {
                char bytes[256];
                if (::recv(socket.native_handle(), bytes, sizeof bytes, 0) <= 0)
                    return true;
            }
        }
        return false;
    }

    // Whether the server has kept the connection open so far, without waiting.
    bool IsOpen()
    {
        pollfd ready { socket.native_handle(), POLLIN, 0 };
        if (::poll(&ready, 1, 0) <= 0)
            return true;
        char byte;
        return ::recv(socket.native_handle(), &byte, 1, MSG_PEEK) > 0;
    }

    // Sends the rest of the upgrade request and reads the answer's status.
    http::status Finish()
    {
        net::write(socket, net::buffer(UpgradeRequestRest));
        beast::flat_buffer buffer;
        http::response<http::empty_body> answer;
        http::read(socket, buffer, answer);
        return answer.result();
    }

private:
    net::io_context ioContext;
    tcp::socket socket;
};

// A server with bounds of the test's choosing on connections that have not sent their request.
class BoundedServer {
public:
    explicit BoundedServer(DeviceServerOptions options)
        : server("127.0.0.1:0", NewDeviceSocketHandler(store, nullptr), options)
    {
        EXPECT_TRUE(server.Listen().HasValue());
        serving = std::async(std::launch::async, [this] { return server.Serve(); });
    }
    ~BoundedServer() { Stop(); }

    void Stop()
    {
        if (!serving.valid())
            return;
        server.Shutdown();
        EXPECT_EQ(serving.get().GetError().kind, ErrorKind::ServerClosed);
    }

    std::uint16_t Port() const { return server.BoundPort(); }

    // Whether a board connects, is registered, and its reading is stored.
    bool Serves(TestBoard& board, std::int64_t pin)
    {
        board.SendText("READING " + std::to_string(pin) + ":HIGH");
        return store->WaitUntil([&] {
            for (auto id : store->ListConnectionIds()) {
                auto readings = store->GetConnectionPinReadings(id);
                if (readings.HasValue() && readings.Value().contains(pin))
                    return true;
            }
            return false;
        });
    }

    std::shared_ptr<ObservedStore> store { std::make_shared<ObservedStore>() };
    DeviceServer server;
    std::future<Status> serving;
};

TEST(DeviceServerBounds, ARequestNotWholeWithinTheTimeLimitIsClosedWhileUpgradedBoardsStay)
{
    BoundedServer bounded({ .requestTimeLimit = std::chrono::milliseconds { 200 }, .pendingRequestLimit = 128 });
    TestBoard early(bounded.Port());
    ASSERT_TRUE(bounded.Serves(early, 1));

    // Silent, or dripping a byte at a time: the limit is for the whole request.
    SlowClient silent(bounded.Port());
    SlowClient dripping(bounded.Port());
    EXPECT_TRUE(silent.WaitForClose());
    EXPECT_TRUE(dripping.WaitForClose(true));

    // The board upgraded before them has been quiet for longer than the limit, and stays.
    EXPECT_TRUE(bounded.Serves(early, 2));
    auto ids = bounded.store->ListConnectionIds();
    ASSERT_EQ(ids.size(), 1U);
    ASSERT_TRUE(bounded.store->registry->SendCommand(ids[0], "WRITE 2 LOW").HasValue());
    EXPECT_EQ(early.Read().Value(), "WRITE 2 LOW");
}

TEST(DeviceServerBounds, ConnectionsOverThePendingLimitAreClosedOnlyOnceTheyHaveWaitedTheAge)
{
    constexpr auto age = std::chrono::seconds { 2 };
    BoundedServer bounded({ .requestTimeLimit = std::chrono::minutes { 5 }, .pendingRequestLimit = 3, .evictionAge = age });
    auto const start = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<SlowClient>> slow;
    slow.reserve(5);
    for (int i = 0; i < 5; ++i)
        slow.push_back(std::make_unique<SlowClient>(bounded.Port()));

    // Young, they may be more than the limit: a board that comes now is served, and none of them is closed.
    TestBoard board(bounded.Port());
    EXPECT_TRUE(bounded.Serves(board, 5));
    if (std::chrono::steady_clock::now() - start < age) {
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(slow[i]->IsOpen()) << i;
    }

    // Once they have waited the age, the two oldest go, with no newer connection to push them out.
    EXPECT_TRUE(slow[0]->WaitForClose());
    EXPECT_TRUE(slow[1]->WaitForClose());
    EXPECT_GE(std::chrono::steady_clock::now() - start, age);
    // Those within the limit are upgraded once they finish.
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(slow[i]->Finish(), http::status::switching_protocols) << i;

    // With the limit reached by connections past the age, a newer one pushes the oldest out at once.
    for (auto& client : slow)
        client = std::make_unique<SlowClient>(bounded.Port());
    EXPECT_TRUE(slow[0]->WaitForClose());
    EXPECT_TRUE(slow[1]->WaitForClose());
    SlowClient newer(bounded.Port());
    EXPECT_TRUE(slow[2]->WaitForClose());
    EXPECT_TRUE(newer.IsOpen());
    TestBoard late(bounded.Port());
    EXPECT_TRUE(bounded.Serves(late, 6));

    // Shutdown closes those still waiting.
    bounded.Stop();
    for (int i = 3; i < 5; ++i)
        EXPECT_TRUE(slow[i]->WaitForClose()) << i;
    EXPECT_TRUE(newer.WaitForClose());
}

TEST(DeviceServer, TheDescriptorSoftLimitIsRaisedToTheHardLimit)
{
    rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max < 64)
        GTEST_SKIP() << "no finite hard limit with room below it";
    rlimit const lowered { limit.rlim_max / 2, limit.rlim_max };
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    EXPECT_EQ(RaiseDescriptorLimit(), limit.rlim_max);
    rlimit raised {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &raised), 0);
    EXPECT_EQ(raised.rlim_cur, limit.rlim_max);
    EXPECT_EQ(raised.rlim_max, limit.rlim_max);
}

TEST(DeviceServer, ListeningOnATakenPortFailsWithTheReason)
{
    auto handler = NewDeviceSocketHandler(NewConnectionRegistry(), nullptr);
    DeviceServer first("127.0.0.1:0", handler);
    ASSERT_TRUE(first.Listen().HasValue());

    DeviceServer second("127.0.0.1:" + std::to_string(first.BoundPort()), handler);
    auto served = second.ListenAndServe();
    ASSERT_TRUE(served.HasError());
    EXPECT_EQ(served.GetError().kind, ErrorKind::ListenFailed);
    EXPECT_THAT(served.GetError().message, HasSubstr("in use"));

    for (auto address : { "5000", "127.0.0.1:x", "127.0.0.1:70000", "no.such.host.invalid:0" }) {
        DeviceServer malformed(address, handler);
        auto listening = malformed.Listen();
        ASSERT_TRUE(listening.HasError()) << address;
        EXPECT_EQ(listening.GetError().kind, ErrorKind::ListenFailed) << address;
    }
}

TEST(DeviceServer, ShutdownBeforeServingEndsServingAtOnce)
{
    DeviceServer server(":0", NewDeviceSocketHandler(NewConnectionRegistry(), nullptr));
    ASSERT_TRUE(server.Listen().HasValue());
    EXPECT_NE(server.BoundPort(), 0);
    server.Shutdown();
    auto served = server.Serve();
    ASSERT_TRUE(served.HasError());
    EXPECT_EQ(served.GetError().kind, ErrorKind::ServerClosed);
}

TEST(DeviceServer, AnEmptyHostListensOnEveryInterface)
{
    auto store = std::make_shared<ObservedStore>();
    DeviceServer server(":0", NewDeviceSocketHandler(store, nullptr));
    ASSERT_TRUE(server.Listen().HasValue());
    auto serving = std::async(std::launch::async, [&] { return server.Serve(); });
    {
        TestBoard board(server.BoundPort());
        board.SendText("READING 1:HIGH");
        EXPECT_TRUE(store->WaitUntil([&] { return store->GetConnectionPinReadings(0).HasValue()
                                               && store->GetConnectionPinReadings(0).Value().contains(1); }));
    }
    EXPECT_TRUE(store->WaitUntil([&] { return store->ListConnectionIds().empty(); }));
    server.Shutdown();
    EXPECT_EQ(serving.get().GetError().kind, ErrorKind::ServerClosed);
}

} // namespace
} // namespace zintorel::devicelink
