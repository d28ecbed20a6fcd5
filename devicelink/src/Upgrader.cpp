#include <devicelink/Upgrader.h>

#include "IoRuntime.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>

namespace zintorel::devicelink {

namespace {

bool IsBase64Character(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
}

// The client's key must be the base64 form of 16 bytes: 22 characters and "==".
bool IsValidChallengeKey(std::string_view key)
{
    if (key.size() != 24 || key.substr(22) != "==")
        return false;
    return std::all_of(key.begin(), key.begin() + 22, IsBase64Character);
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The host (with its port, if any) that an Origin value names: the authority after "scheme://", without
// user information. A value that is no such URL names no host.
std::string_view OriginHost(std::string_view origin)
{
    auto schemeEnd = origin.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0)
        return {};
    auto authority = origin.substr(schemeEnd + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    return authority;
}

// Without an Origin header anything goes; with one, it must name the host that the request was sent to.
bool IsSameOrigin(HttpRequest const& request)
{
    auto origin = request.find(http::field::origin);
    if (origin == request.end())
        return true;
    auto host = request[http::field::host];
    return EqualIgnoringAsciiCase(OriginHost(ToStringView(origin->value())), ToStringView(host));
}

bool IsValidUpgrade(HttpRequest const& request)
{
    if (request.version() != 11 || !websocket::is_upgrade(request))
        return false;
    if (request.find(http::field::host) == request.end())
        return false;
    if (request[http::field::sec_websocket_version] != "13")
        return false;
    return IsValidChallengeKey(ToStringView(request[http::field::sec_websocket_key]));
}

} // namespace

Result<std::shared_ptr<WebSocketConnection>> Upgrader::Upgrade(ResponseWriter& response, HttpRequest const& request) const
{
    auto refuse = [&](http::status status, std::string reason) -> Error {
        (void)response.WriteError(request, status);
        return Error { UpgradeRefusedKind, "WebSocket upgrade refused: " + reason,
            { { "Status", static_cast<std::int64_t>(status) } } };
    };
    if (request.method() != http::verb::get)
        return refuse(http::status::method_not_allowed, "the method is not GET");
    if (!IsValidUpgrade(request))
        return refuse(http::status::bad_request, "the request is no valid WebSocket upgrade");
    if (!IsSameOrigin(request))
        return refuse(http::status::forbidden, "the Origin header names another host");

    websocket::stream<tcp::socket> stream { response.TakeSocket() };
    stream.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& answer) { answer.set(http::field::server, "Zintorel"); }));
    stream.write_buffer_bytes(writeBufferBytes);

    beast::error_code ec;
    stream.accept(request, ec);
    if (ec)
        return Error { "UpgradeFailed", "WebSocket upgrade failed: " + ec.message() };
    // Set once the handshake is over, so it bounds only a closing handshake that this side starts: a board
    // that is sent a close (its message was too big) and never answers it is dropped after the limit. No
    // idle limit, no keep-alive pings.
    stream.set_option(websocket::stream_base::timeout {
        closeTimeLimit,
        websocket::stream_base::none(),
        false,
    });
    return std::make_shared<WebSocketConnection>(std::move(stream), response.Runtime(), readBufferBytes, maxMessageBytes);
}

} // namespace zintorel::devicelink
