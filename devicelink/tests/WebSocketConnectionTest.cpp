#include "IoRuntime.h"

#include <devicelink/ConnectionRegistry.h>
#include <devicelink/ResponseWriter.h>
#include <devicelink/Upgrader.h>
#include <devicelink/testing/TestBoard.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <iterator>
#include <thread>

namespace zintorel::devicelink {
namespace {

using testing::TestBoard;

int CountThreads()
{
    auto entries = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<int>(std::distance(begin(entries), end(entries)));
}

template<typename Condition>
bool WaitFor(Condition condition)
{
    auto const bound = std::chrono::steady_clock::now() + std::chrono::seconds { 20 };
    while (!condition() && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds { 10 });
    return condition();
}

// A connection upgraded by hand on a runtime of the test's own, its board beside it.
struct Upgraded {
    std::unique_ptr<TestBoard> board;
    std::shared_ptr<WebSocketConnection> connection;
};

Upgraded Upgrade(std::shared_ptr<IoRuntime> const& runtime)
{
    tcp::acceptor listener(runtime->Context(), tcp::endpoint(net::ip::address_v4::loopback(), 0));
    auto board = std::async(std::launch::async, [port = listener.local_endpoint().port()] { return std::make_unique<TestBoard>(port); });
    tcp::socket socket(net::make_strand(runtime->Context()));
    listener.accept(socket);
    beast::flat_buffer buffer;
    HttpRequest request;
    http::read(socket, buffer, request);
    ResponseWriter response(std::move(socket), runtime, std::move(buffer));
    auto upgraded = Upgrader {}.Upgrade(response, request);
    EXPECT_TRUE(upgraded.HasValue());
    return { board.get(), upgraded.HasValue() ? std::move(upgraded).Value() : nullptr };
}

// The read loop has taken a message, so a read is pending on the I/O thread; then every owner lets go of
// the connection without closing it, the registry last. The pending read keeps it until the board closes,
// and it then goes on the I/O thread; when the test has let go of the runtime too, the connection was its
// last owner, and the I/O thread goes with it.
TEST(WebSocketConnection, OutlivesItsOwnersWhileAReadIsPending)
{
    // Threads have been started and joined before the baseline is taken, so that a sanitizer's own thread
    // is in it.
    IoRuntime::Make(1).reset();
    for (bool const keepRuntime : { true, false }) {
        SCOPED_TRACE(keepRuntime ? "the test keeps the runtime" : "the connection is the runtime's last owner");
        int const baselineThreads = CountThreads();
        auto runtime = IoRuntime::Make(1);
        auto [board, connection] = Upgrade(runtime);
        ASSERT_TRUE(connection);
        board->SendText("READING 1:HIGH");
        auto message = connection->ReadMessage();
        ASSERT_TRUE(message.HasValue());
        EXPECT_EQ(message.Value().payload, "READING 1:HIGH");

        auto registry = NewConnectionRegistry();
        auto id = registry->AddConnection(connection);
        std::weak_ptr<WebSocketConnection> watched = connection;
        connection.reset();
        if (!keepRuntime)
            runtime.reset();
        registry->RemoveConnection(id);
        registry.reset();
        EXPECT_FALSE(watched.expired());

        // The board's close ends the read; its handler lets go last.
        beast::error_code ignored;
        board->stream.close(websocket::close_code::normal, ignored);
        EXPECT_TRUE(WaitFor([&] { return watched.expired(); }));
        runtime.reset();
        EXPECT_TRUE(WaitFor([&] { return CountThreads() == baselineThreads; }));
    }
}

} // namespace
} // namespace zintorel::devicelink
