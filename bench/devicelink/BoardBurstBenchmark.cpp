// Boards that connect at once, against a device server in a process of its own under a soft limit of
// 4,096 descriptors. Each board is a thread of the driver; all are let go together, and each connects,
// upgrades, sends a reading and waits for the command that the server sends it once its reading has
// landed. For each burst it prints how many boards were upgraded, how many were served (had their command),
// how many were closed during the handshake, when the last was served, the handshake times, and the
// server's threads and descriptors before, at the peak and after the boards went, with how long the return
// took. Loopback only; every wait is bounded.
//
//   devicelink_burst_benchmark [label] [boards ...]     (boards: burst sizes, 200 400 1000 when none given)

#include <devicelink/ConnectionRegistry.h>
#include <devicelink/DescriptorLimit.h>
#include <devicelink/DeviceServer.h>
#include <devicelink/DeviceSocketHandler.h>
#include <devicelink/Net.h>
#include <devicelink/testing/TestBoard.h>

#include <devicelink/testing/ProcessUsage.h>

#include "ServerProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zintorel;
using namespace zintorel::devicelink;
using Clock = std::chrono::steady_clock;

namespace {

constexpr rlim_t ServerSoftLimit = 4096;
constexpr int RunsPerSize = 3;
constexpr auto BurstBound = std::chrono::seconds { 30 };
constexpr auto ReturnBound = std::chrono::seconds { 20 };
constexpr auto CommandPeriod = std::chrono::milliseconds { 5 };

// The server process: listens on a free loopback port, tells it through the pipe, sends each board the
// command "WRITE <pin> LOW" once its first reading has landed, and serves until the pipe closes.
[[noreturn]] void RunServer(int portPipe, int stopPipe)
{
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min(ServerSoftLimit, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    auto registry = NewConnectionRegistry();
    DeviceServer server("127.0.0.1:0", NewDeviceSocketHandler(registry, nullptr));
    bench::ServeUntilStopped(server, portPipe, stopPipe, [&] {
        std::thread commanding([&] {
            std::set<ConnectionId> commanded;
            while (true) {
                auto ids = registry->ListConnectionIds();
                std::set<ConnectionId> const live(ids.begin(), ids.end());
                std::erase_if(commanded, [&](ConnectionId id) { return !live.contains(id); });
                for (auto id : ids) {
                    if (commanded.contains(id))
                        continue;
                    auto readings = registry->GetConnectionPinReadings(id);
                    if (!readings.HasValue() || readings.Value().empty())
                        continue;
                    (void)registry->SendCommand(id, "WRITE " + std::to_string(readings.Value().begin()->first) + " LOW");
                    commanded.insert(id);
                }
                std::this_thread::sleep_for(CommandPeriod);
            }
        });
        commanding.detach();
    });
}

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One board from connecting to its command; false when any step failed.
bool ServeOneBoard(std::uint16_t port, int pin)
{
    try {
        testing::TestBoard board(port);
        board.SendText("READING " + std::to_string(pin) + ":HIGH");
        auto command = board.Read();
        return command.HasValue() && command.Value() == "WRITE " + std::to_string(pin) + " LOW";
    } catch (boost::system::system_error const&) {
        return false;
    }
}

// One burst; false, with the reason on standard error, when the server could not be started. No thread of
// the driver runs when it returns.
bool Measure(std::string const& label, int boards)
{
    auto const server = bench::StartServer(RunServer);
    if (!server)
        return false;
    pid_t const child = server->pid;
    std::uint16_t const port = server->port;

    // The baseline: the server after one board came and went.
    (void)ServeOneBoard(port, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds { 200 });
    auto const baseline = testing::UsageOf(child);

    std::atomic<int> upgraded { 0 }, served { 0 }, refused { 0 }, unanswered { 0 };
    std::vector<double> handshakeMs(boards, -1), servedMs(boards, -1);
    // Each board's socket, so that the bound can end a wait for a command that does not come.
    std::vector<std::atomic<int>> sockets(boards);
    for (auto& socket : sockets)
        socket = -1;
    std::promise<Clock::time_point> go;
    std::promise<void> release;
    std::shared_future<Clock::time_point> goSignal = go.get_future();
    std::shared_future<void> releaseSignal = release.get_future();
    std::vector<std::thread> threads;
    threads.reserve(boards);
    for (int i = 0; i < boards; ++i) {
        threads.emplace_back([&, i] {
            auto const start = goSignal.get();
            try {
                testing::TestBoard board(port);
                handshakeMs[i] = MillisecondsSince(start);
                sockets[i] = beast::get_lowest_layer(board.stream).native_handle();
                ++upgraded;
                board.SendText("READING " + std::to_string(i + 1) + ":HIGH");
                auto command = board.Read();
                if (command.HasValue() && command.Value() == "WRITE " + std::to_string(i + 1) + " LOW") {
                    servedMs[i] = MillisecondsSince(start);
                    ++served;
                } else {
                    ++unanswered;
                }
                releaseSignal.wait();
                sockets[i] = -1;
            } catch (boost::system::system_error const&) {
                ++refused;
            }
        });
    }

    auto const start = Clock::now();
    go.set_value(start);
    testing::ProcessUsage peak = testing::UsageOf(child);
    while (served + unanswered + refused < boards && Clock::now() - start < BurstBound) {
        auto const now = testing::UsageOf(child);
        peak = peak.Max(now);
        std::this_thread::sleep_for(std::chrono::milliseconds { 10 });
    }
    auto const now = testing::UsageOf(child);
    peak = peak.Max(now);
    // Boards still waiting for their command when the bound ran out stop waiting.
    for (auto& socket : sockets) {
        int const descriptor = socket;
        if (descriptor >= 0)
            ::shutdown(descriptor, SHUT_RDWR);
    }
    release.set_value();
    for (auto& thread : threads)
        thread.join();

    auto const gone = Clock::now();
    auto const after = testing::AwaitUsageAtOrBelow(std::to_string(child), baseline, ReturnBound);
    double const returnMs = MillisecondsSince(gone);
    bool const returned = after.AtOrBelow(baseline);

    bench::StopServer(*server);

    std::erase(handshakeMs, -1);
    std::erase(servedMs, -1);
    std::sort(handshakeMs.begin(), handshakeMs.end());
    double const lastServed = servedMs.empty() ? -1 : *std::max_element(servedMs.begin(), servedMs.end());
    std::printf("server=%-6s boards=%-5d upgraded=%-5d served=%-5d closed_in_handshake=%-4d unanswered=%-4d "
                "last_served_ms=%-7.0f handshake_median_ms=%-6.1f handshake_max_ms=%-7.1f threads=%d/%d/%d "
                "descriptors=%d/%d/%d (baseline/peak/after) back_to_baseline=%s in_ms=%.0f\n",
        label.c_str(), boards, upgraded.load(), served.load(), refused.load(), unanswered.load(), lastServed,
        handshakeMs.empty() ? -1.0 : handshakeMs[handshakeMs.size() / 2], handshakeMs.empty() ? -1.0 : handshakeMs.back(),
        baseline.threads, peak.threads, after.threads, baseline.descriptors, peak.descriptors, after.descriptors,
        returned ? "yes" : "no", returnMs);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
try {
    // The driver's own end holds every board, each with an I/O context of its own.
    RaiseDescriptorLimit();
    signal(SIGPIPE, SIG_IGN);

    std::string const label = argc > 1 ? argv[1] : "this";
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = { 200, 400, 1000 };
    std::printf("boards on loopback, one thread each, let go at once; the server under a soft limit of %llu "
                "descriptors; %d runs per size, each bounded at %lld s\n",
        static_cast<unsigned long long>(ServerSoftLimit), RunsPerSize, static_cast<long long>(BurstBound.count()));
    for (int boards : sizes) {
        for (int run = 0; run < RunsPerSize; ++run) {
            if (!Measure(label, boards))
                return 1;
        }
    }
    return 0;
} catch (std::exception const& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
}
