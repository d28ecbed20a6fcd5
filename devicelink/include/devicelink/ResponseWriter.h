#pragma once

#include <devicelink/BufferedSocket.h>
#include <devicelink/HttpRequest.h>
#include <devicelink/Net.h>
#include <zintorel/Result.h>

#include <memory>

namespace zintorel::devicelink {

class IoRuntime;

// The answering side of one HTTP request: the client's connection, which either carries one HTTP error
// answer or is taken over by a WebSocket upgrade.
class ResponseWriter {
public:
    // `readAhead` holds the bytes that reading the request took past its end.
    ResponseWriter(tcp::socket socket, std::shared_ptr<IoRuntime> runtime, beast::flat_buffer readAhead = {});
    ResponseWriter(ResponseWriter const&) = delete;
    ResponseWriter& operator=(ResponseWriter const&) = delete;
    ~ResponseWriter();

    // Answers with the status, its reason as a plain-text body, and closes the connection.
    Status WriteError(HttpRequest const& request, http::status status);

    // Hands the connection over (to the upgrade), with the bytes read past the request in front; the writer
    // is spent afterwards.
    BufferedSocket TakeSocket();
    std::shared_ptr<IoRuntime> const& Runtime() const { return runtime; }

private:
    // First, so that it goes last: the socket belongs to its I/O context.
    std::shared_ptr<IoRuntime> runtime;
    tcp::socket socket;
    beast::flat_buffer readAhead;
};

} // namespace zintorel::devicelink
