/*
 * Plays the client side of a connection with blocking Boost.Beast calls on loopback. A board goes
 * through connect and upgrade in its constructor, then sends and reads, and ends by Close or its
 * destructor. Read reports a failure as a Result, while the constructor, the sends, Close and
 * Exchange throw.
 */
#include <devicelink/testing/TestBoard.h>

#include <devicelink/LinkErrors.h>

namespace zintorel::devicelink::testing {

TestBoard::TestBoard(std::uint16_t port, int receiveBufferBytes)
    : stream(ioContext)
{
    auto& socket = stream.next_layer();
    // The socket is opened by hand because the receive buffer size has to be set before connecting
    // to limit the window that TCP offers.
    socket.open(tcp::v4());
    if (receiveBufferBytes > 0)
        socket.set_option(net::socket_base::receive_buffer_size(receiveBufferBytes));
    socket.connect(tcp::endpoint(net::ip::address_v4::loopback(), port));
    stream.handshake("127.0.0.1:" + std::to_string(port), "/board");
}

TestBoard::~TestBoard()
{
    if (!stream.is_open())
        return;
    // Best effort: a close that fails (the board's end is gone, or no memory for the frame) leaves the socket
    // to the stream's destructor, and a destructor has nobody to tell.
    try {
        beast::error_code ignored;
        stream.close(websocket::close_code::normal, ignored);
    } catch (...) {
    }
}

void TestBoard::SendText(std::string const& text)
{
    // The stream keeps its text or binary mode between writes, so each send sets its own.
    stream.text(true);
    stream.write(net::buffer(text));
}

void TestBoard::SendBinary(std::string const& bytes)
{
    stream.binary(true);
    stream.write(net::buffer(bytes));
}

Result<std::string> TestBoard::Read()
{
    beast::flat_buffer buffer;
    beast::error_code ec;
    stream.read(buffer, ec);
    // On an error lastWasText keeps the value of the last message that was read.
    if (ec)
        return Error { std::string(ErrorKind::ConnectionEnded), ec.message() };
    lastWasText = stream.got_text();
    return beast::buffers_to_string(buffer.data());
}

void TestBoard::Close()
{
    stream.close(websocket::close_code::normal);
}

http::response<http::string_body> Exchange(std::uint16_t port, http::request<http::string_body> request)
{
    net::io_context ioContext;
    tcp::socket socket(ioContext);
    socket.connect(tcp::endpoint(net::ip::address_v4::loopback(), port));
    // Sets the length headers to fit the body.
    request.prepare_payload();
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    return response;
}

} // namespace zintorel::devicelink::testing
