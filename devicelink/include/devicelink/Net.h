#pragma once

// The networking namespaces, named once.

// Boost 1.74's asio uses std::exchange without including <utility> itself.
#include <string_view>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace zintorel::devicelink {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

// Beast's string views are Boost's; the rest of the program speaks std::string_view.
inline std::string_view ToStringView(beast::string_view text)
{
    return { text.data(), text.size() };
}

} // namespace zintorel::devicelink
