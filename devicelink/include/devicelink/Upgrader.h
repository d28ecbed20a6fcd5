#pragma once

#include <devicelink/HttpRequest.h>
#include <devicelink/LinkErrors.h>
#include <devicelink/LinkProtocol.h>
#include <devicelink/ResponseWriter.h>
#include <devicelink/WebSocketConnection.h>
#include <zintorel/Result.h>

#include <chrono>
#include <cstddef>
#include <memory>

namespace zintorel::devicelink {

// Upgrade settings: no handshake time limit, no subprotocol, no compression; an Origin header, when
// present, must name the request's own host, and that host must be an IP address or localhost; a message larger than `maxMessageBytes` closes the
// connection.
struct Upgrader {
    std::size_t readBufferBytes { 1024 };
    std::size_t writeBufferBytes { 1024 };
    std::size_t maxMessageBytes { MaxMessageBytes };
    // How long the closing handshake may take before the connection is dropped.
    std::chrono::milliseconds closeTimeLimit { 2000 };

    // Takes the request's connection over as a WebSocket connection. A refusal has already answered the
    // request: 405 for a method other than GET, 400 for a request that is no valid upgrade, 403 for a
    // foreign origin.
    Result<std::shared_ptr<WebSocketConnection>> Upgrade(ResponseWriter& response, HttpRequest const& request) const;
};

} // namespace zintorel::devicelink
