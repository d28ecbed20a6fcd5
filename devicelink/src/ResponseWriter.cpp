#include <devicelink/ResponseWriter.h>

#include "IoRuntime.h"

#include <devicelink/LinkErrors.h>

#include <string>
#include <utility>

namespace zintorel::devicelink {

ResponseWriter::ResponseWriter(tcp::socket socket, std::shared_ptr<IoRuntime> runtime, beast::flat_buffer readAhead)
    : runtime(std::move(runtime))
    , socket(std::move(socket))
    , readAhead(std::move(readAhead))
{
}

ResponseWriter::~ResponseWriter() = default;

Status ResponseWriter::WriteError(HttpRequest const& request, http::status status)
{
    http::response<http::string_body> response { status, request.version() };
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.set(http::field::connection, "close");
    response.keep_alive(false);
    response.body() = std::string(http::obsolete_reason(status)) + "\n";
    response.prepare_payload();

    beast::error_code ec;
    http::write(socket, response, ec);
    beast::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_send, ignored);
    socket.close(ignored);
    if (ec)
        return Error { std::string(ErrorKind::ResponseFailed), "writing the HTTP answer failed: " + ec.message() };
    return {};
}

BufferedSocket ResponseWriter::TakeSocket()
{
    return BufferedSocket(std::move(socket), std::move(readAhead));
}

} // namespace zintorel::devicelink
