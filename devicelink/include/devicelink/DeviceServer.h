#pragma once

#include <devicelink/DeviceSocketHandler.h>
#include <zintorel/Result.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zintorel::devicelink {

class IoRuntime;

// Error kind of serving's normal end after Shutdown.
inline constexpr char const* ServerClosedKind = "ServerClosed";
// Error kinds of the other failures: the address cannot be used (taken, malformed) or accepting failed.
inline constexpr char const* ListenFailedKind = "ListenFailed";
inline constexpr char const* AcceptFailedKind = "AcceptFailed";

// Plain HTTP server whose one handler gets every request, whatever its method and path. Each accepted
// connection is served on a thread of its own. No time limits, no TLS. Destroy it only once Serve has
// returned; connections it upgraded live on after it.
class DeviceServer {
public:
    // The address is "host:port"; an empty host (":5000") listens on every interface, port 0 picks a free
    // port (see BoundPort).
    DeviceServer(std::string listenAddress, std::shared_ptr<DeviceSocketHandler> handler);
    DeviceServer(DeviceServer const&) = delete;
    DeviceServer& operator=(DeviceServer const&) = delete;
    ~DeviceServer();

    // Binds and listens on the address. A ListenFailed error carries the failure's text.
    Status Listen();
    // The port listened on, once Listen succeeded; 0 before.
    std::uint16_t BoundPort() const;
    // Accepts connections until Shutdown (a ServerClosed error) or an accept failure. Needs Listen first.
    Status Serve();
    // Listen, then Serve: returns only with a failure.
    Status ListenAndServe();
    // Stops accepting and makes Serve return ServerClosed; upgraded connections stay open. Safe from any
    // thread, before or while Serve runs.
    void Shutdown();

private:
    struct Acceptor;

    std::string listenAddress;
    std::shared_ptr<DeviceSocketHandler> handler;
    std::shared_ptr<IoRuntime> runtime;
    std::unique_ptr<Acceptor> acceptor;
};

} // namespace zintorel::devicelink
