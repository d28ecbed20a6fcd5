#pragma once

#include <devicelink/DeviceSocketHandler.h>
#include <devicelink/LinkErrors.h>
#include <zintorel/Result.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zintorel::devicelink {

class IoRuntime;

// How long a connection may take to send its whole upgrade request before it is closed.
inline constexpr std::chrono::milliseconds UpgradeRequestTimeLimit { 10'000 };
// How many connections may wait for their request at once before those that have waited longest are
// closed. Only a connection that has waited for longer than the eviction age is closed for it, so a burst
// of boards that connect at once may exceed the limit until then.
inline constexpr std::size_t PendingRequestLimit = 128;
// A board sends its request as soon as it has connected, within milliseconds even when hundreds connect
// at once; one that has waited this long is no board caught in a burst.
inline constexpr std::chrono::milliseconds PendingRequestEvictionAge { 1'000 };
// The most bytes of a request read before it is refused: its line and header fields. A board's upgrade
// request carries no body, and one with a body (a length above 0, or chunked) is refused unread.
inline constexpr std::uint32_t UpgradeRequestHeaderLimit = 8 * 1024;

// The bounds on connections that have not sent their request yet. Upgraded connections have none: a board
// may stay quiet for hours.
struct DeviceServerOptions {
    std::chrono::milliseconds requestTimeLimit { UpgradeRequestTimeLimit };
    std::size_t pendingRequestLimit { PendingRequestLimit };
    std::chrono::milliseconds evictionAge { PendingRequestEvictionAge };
};

// Plain HTTP server whose one handler gets every request, whatever its method and path. Requests are read
// on the server's I/O threads, within the request time limit and, once they have waited for the eviction
// age, with at most the pending limit of connections waiting for theirs, so connections that never finish
// their request cost neither a thread nor more than a bounded number of descriptors and header bytes. Each request read is served on a thread of its own. No
// TLS. Destroy it only once Serve has returned; connections it upgraded live on after it.
class DeviceServer {
public:
    // The address is "host:port"; an empty host (":5000") listens on every interface, port 0 picks a free
    // port (see BoundPort).
    DeviceServer(std::string listenAddress, std::shared_ptr<DeviceSocketHandler> handler, DeviceServerOptions options = {});
    DeviceServer(DeviceServer const&) = delete;
    DeviceServer& operator=(DeviceServer const&) = delete;
    ~DeviceServer();

    // Binds and listens on the address. A ListenFailed error carries the failure's text.
    Status Listen();
    // The port listened on, once Listen succeeded; 0 before.
    std::uint16_t BoundPort() const;
    // Accepts connections until Shutdown (a ServerClosed error) or an accept failure. Needs Listen first.
    // Connections still waiting for their request are closed before it returns.
    Status Serve();
    // Listen, then Serve: returns only with a failure.
    Status ListenAndServe();
    // Stops accepting and makes Serve return ServerClosed; connections waiting for their request are
    // closed, upgraded ones stay open. Safe from any thread, before or while Serve runs.
    void Shutdown();

private:
    struct Acceptor;

    std::string listenAddress;
    std::shared_ptr<IoRuntime> runtime;
    std::unique_ptr<Acceptor> acceptor;
};

} // namespace zintorel::devicelink
