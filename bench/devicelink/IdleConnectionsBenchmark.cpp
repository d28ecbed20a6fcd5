// Connections that never finish their upgrade request, against a device server in a process of its own
// with the descriptor limits of the scenario, while real boards come and go. For each scenario it prints
// how many boards were served (upgraded and a ping answered) within 1 s, their times, the server's threads
// and descriptors before, at the peak and after the slow connections went, and how long the return took.
// Loopback only; every loop is bounded in count and time.
//
//   devicelink_idle_benchmark [label] [scenario ...]
//
// Scenarios: drip (2,000 connections sending "GET / HTTP/1.1\r\n", then a byte every 4 s), idle (1,100 that
// send that line and nothing more); each under a soft limit of 1,024 descriptors with the hard limit as it
// is ("-soft"), which the program raises at start, or with both at 1,024 ("-hard").

#include <devicelink/ConnectionRegistry.h>
#include <devicelink/DescriptorLimit.h>
#include <devicelink/DeviceServer.h>
#include <devicelink/DeviceSocketHandler.h>
#include <devicelink/Net.h>

#include <devicelink/testing/ProcessUsage.h>

#include "ServerProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zintorel;
using namespace zintorel::devicelink;
using Clock = std::chrono::steady_clock;

namespace {

struct Scenario {
    std::string name;
    int connections;
    bool drip;
    bool hardLimited; // the hard limit lowered to 1,024 too
};

constexpr rlim_t SessionSoftLimit = 1024;
constexpr int BoardAttempts = 10;
constexpr auto BoardSpacing = std::chrono::milliseconds { 500 };
constexpr auto BoardBound = std::chrono::seconds { 3 };
constexpr auto DripPeriod = std::chrono::seconds { 4 };
constexpr auto ConnectBound = std::chrono::seconds { 15 };
constexpr auto ReturnBound = std::chrono::seconds { 20 };

// The server process: listens on a free loopback port, tells it through the pipe and serves until the pipe
// closes.
[[noreturn]] void RunServer(Scenario const& scenario, int portPipe, int stopPipe)
{
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = SessionSoftLimit;
    if (scenario.hardLimited)
        limit.rlim_max = SessionSoftLimit;
    setrlimit(RLIMIT_NOFILE, &limit);
    RaiseDescriptorLimit();
    auto registry = NewConnectionRegistry();
    DeviceServer server("127.0.0.1:0", NewDeviceSocketHandler(registry, nullptr));
    bench::ServeUntilStopped(server, portPipe, stopPipe, [] {});
}

// The slow connections, all on one I/O thread of the driver.
class SlowConnections {
public:
    SlowConnections(std::uint16_t port, Scenario const& scenario)
        : port(port)
        , scenario(scenario)
    {
    }

    void Start()
    {
        for (int i = 0; i < scenario.connections; ++i) {
            auto connection = std::make_shared<Connection>(ioContext);
            connections.push_back(connection);
            Open(connection);
        }
        // Kept until Stop: the server may close every connection first, and the I/O thread must still be
        // there to run Stop's closing.
        work.emplace(net::make_work_guard(ioContext));
        thread = std::thread([this] { ioContext.run(); });
    }

    // Waits until every connection has connected or failed, within the bound.
    void AwaitConnected()
    {
        auto const bound = Clock::now() + ConnectBound;
        while (connected + failed < scenario.connections && Clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds { 10 });
    }

    // Closes every connection at once and ends the I/O thread.
    void Stop()
    {
        std::promise<void> closed;
        net::post(ioContext, [this, &closed] {
            for (auto& connection : connections) {
                beast::error_code ignored;
                connection->timer.cancel();
                connection->socket.close(ignored);
            }
            closed.set_value();
        });
        closed.get_future().wait();
        work.reset();
        ioContext.stop();
        thread.join();
        connections.clear();
    }

    std::atomic<int> connected { 0 };
    std::atomic<int> failed { 0 };
    std::atomic<int> closedByServer { 0 };

private:
    struct Connection {
        explicit Connection(net::io_context& context)
            : socket(context)
            , timer(context)
        {
        }
        tcp::socket socket;
        net::steady_timer timer;
        char readByte { 0 };
    };

    void Open(std::shared_ptr<Connection> const& connection)
    {
        connection->timer.expires_after(ConnectBound);
        connection->timer.async_wait([connection](beast::error_code ec) {
            if (!ec)
                connection->socket.close(ec);
        });
        connection->socket.async_connect(tcp::endpoint(net::ip::address_v4::loopback(), port), [this, connection](beast::error_code ec) {
            connection->timer.cancel();
            if (ec) {
                ++failed;
                return;
            }
            ++connected;
            net::async_write(connection->socket, net::buffer(requestLine), [this, connection](beast::error_code ec, std::size_t) {
                if (!ec && scenario.drip)
                    Drip(connection);
            });
            connection->socket.async_read_some(net::buffer(&connection->readByte, 1), [this, connection](beast::error_code ec, std::size_t) {
                if (ec && ec != net::error::operation_aborted)
                    ++closedByServer;
            });
        });
    }

    void Drip(std::shared_ptr<Connection> const& connection)
    {
        connection->timer.expires_after(DripPeriod);
        connection->timer.async_wait([this, connection](beast::error_code ec) {
            if (ec)
                return;
            net::async_write(connection->socket, net::buffer("a", 1), [this, connection](beast::error_code ec, std::size_t) {
                if (!ec)
                    Drip(connection);
            });
        });
    }

    std::string const requestLine = "GET / HTTP/1.1\r\n";
    std::uint16_t port;
    Scenario scenario;
    net::io_context ioContext;
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work;
    std::vector<std::shared_ptr<Connection>> connections;
    std::thread thread;
};

// One real board: connects, upgrades and has a ping answered. The time it took, or a negative value when it
// failed or took longer than the bound.
double ServeOneBoard(std::uint16_t port)
{
    net::io_context ioContext;
    websocket::stream<tcp::socket> stream(ioContext);
    net::steady_timer bound(ioContext);
    bool done = false;
    auto const start = Clock::now();
    bound.expires_after(BoardBound);
    bound.async_wait([&](beast::error_code ec) {
        if (!ec)
            beast::get_lowest_layer(stream).close(ec);
    });
    beast::flat_buffer buffer;
    stream.control_callback([&](websocket::frame_type kind, beast::string_view) {
        if (kind == websocket::frame_type::pong) {
            done = true;
            bound.cancel();
            beast::get_lowest_layer(stream).close();
        }
    });
    beast::get_lowest_layer(stream).async_connect(tcp::endpoint(net::ip::address_v4::loopback(), port), [&](beast::error_code ec) {
        if (ec)
            return;
        stream.async_handshake("127.0.0.1:" + std::to_string(port), "/", [&](beast::error_code ec) {
            if (ec)
                return;
            stream.async_ping({}, [](beast::error_code) {});
            stream.async_read(buffer, [](beast::error_code, std::size_t) {});
        });
    });
    ioContext.run_for(BoardBound + std::chrono::seconds { 1 });
    if (!done)
        return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One scenario; false, with the reason on standard error, when the server could not be started. No thread
// of the driver runs when it returns.
bool Measure(std::string const& label, Scenario const& scenario)
{
    auto const server = bench::StartServer([&scenario](int portPipe, int stopPipe) { RunServer(scenario, portPipe, stopPipe); });
    if (!server)
        return false;
    pid_t const child = server->pid;
    std::uint16_t const port = server->port;

    // The baseline: the server after one board came and went.
    (void)ServeOneBoard(port);
    std::this_thread::sleep_for(std::chrono::milliseconds { 200 });
    auto const baseline = testing::UsageOf(child);

    SlowConnections slow(port, scenario);
    slow.Start();
    slow.AwaitConnected();
    std::this_thread::sleep_for(std::chrono::seconds { 1 });

    testing::ProcessUsage peak = testing::UsageOf(child);
    std::vector<double> times;
    int failures = 0;
    for (int i = 0; i < BoardAttempts; ++i) {
        double const time = ServeOneBoard(port);
        if (time < 0)
            ++failures;
        else
            times.push_back(time);
        auto const now = testing::UsageOf(child);
        peak = peak.Max(now);
        std::this_thread::sleep_for(BoardSpacing);
    }
    int const withinSecond = static_cast<int>(std::count_if(times.begin(), times.end(), [](double t) { return t <= 1000; }));
    std::sort(times.begin(), times.end());
    int const closedDuringLoad = slow.closedByServer;

    slow.Stop();
    auto const stopped = Clock::now();
    auto const after = testing::AwaitUsageAtOrBelow(std::to_string(child), baseline, ReturnBound);
    double const returnMs = std::chrono::duration<double, std::milli>(Clock::now() - stopped).count();
    bool const returned = after.AtOrBelow(baseline);

    bench::StopServer(*server);

    std::printf("server=%-6s scenario=%-10s connections=%-5d connected=%-5d closed_by_server=%-5d boards_within_1s=%d/%d "
                "board_median_ms=%-7.1f board_max_ms=%-7.1f threads=%d/%d/%d descriptors=%d/%d/%d "
                "(baseline/peak/after) back_to_baseline=%s in_ms=%.0f\n",
        label.c_str(), scenario.name.c_str(), scenario.connections, slow.connected.load(), closedDuringLoad,
        withinSecond, BoardAttempts, times.empty() ? -1.0 : times[times.size() / 2], times.empty() ? -1.0 : times.back(),
        baseline.threads, peak.threads, after.threads, baseline.descriptors, peak.descriptors, after.descriptors,
        returned ? "yes" : "no", returnMs);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
try {
    // The driver's own end holds every slow connection; its soft limit is raised to the hard one, which the
    // "-soft" scenarios' server keeps.
    auto const hardLimit = RaiseDescriptorLimit();
    signal(SIGPIPE, SIG_IGN);

    std::vector<Scenario> const all {
        { "drip-soft", 2000, true, false },
        { "drip-hard", 2000, true, true },
        { "idle-soft", 1100, false, false },
        { "idle-hard", 1100, false, true },
    };
    std::string const label = argc > 1 ? argv[1] : "this";
    std::vector<std::string> chosen(argv + std::min(argc, 2), argv + argc);
    std::printf("slow connections on loopback; %d boards per scenario, %lld ms apart, each bounded at %lld s; "
                "soft limit %llu, hard limit %llu or %llu\n",
        BoardAttempts, static_cast<long long>(BoardSpacing.count()), static_cast<long long>(BoardBound.count()),
        static_cast<unsigned long long>(SessionSoftLimit), static_cast<unsigned long long>(hardLimit),
        static_cast<unsigned long long>(SessionSoftLimit));
    for (auto const& scenario : all) {
        if ((chosen.empty() || std::find(chosen.begin(), chosen.end(), scenario.name) != chosen.end()) && !Measure(label, scenario))
            return 1;
    }
    return 0;
} catch (std::exception const& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
}
