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

bool IsPort(std::string_view text)
{
    return !text.empty() && text.size() <= 5 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A Host value that names the machine by address or as "localhost", with or without a port: an IPv4 address,
// an IPv6 address in brackets, or localhost. A name that some resolver turned into this machine's address is
// none of these.
bool IsAddressOrLocalhost(std::string_view host)
{
    beast::error_code ec;
    if (host.starts_with('[')) {
        auto close = host.find(']');
        if (close == std::string_view::npos)
            return false;
        auto after = host.substr(close + 1);
        if (!after.empty() && !(after.front() == ':' && IsPort(after.substr(1))))
            return false;
        (void)net::ip::make_address_v6(std::string(host.substr(1, close - 1)), ec);
        return !ec;
    }
    auto colon = host.find(':');
    if (colon != std::string_view::npos) {
        if (!IsPort(host.substr(colon + 1)))
            return false;
        host = host.substr(0, colon);
    }
    if (EqualIgnoringAsciiCase(host, "localhost"))
        return true;
    (void)net::ip::make_address_v4(std::string(host), ec);
    return !ec;
}

// Without an Origin header anything goes, as boards send none. With one, the request comes from a browser:
// its Host must be an address or localhost, and the Origin must name that host. A page whose own name was
// made to resolve to this machine (DNS rebinding) sends a matching Host and Origin, both with that name.
bool IsSameOrigin(HttpRequest const& request)
{
    auto origin = request.find(http::field::origin);
    if (origin == request.end())
        return true;
    auto host = ToStringView(request[http::field::host]);
    return IsAddressOrLocalhost(host) && EqualIgnoringAsciiCase(OriginHost(ToStringView(origin->value())), host);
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
    auto refuse = [&](http::status status, std::string const& reason) -> Error {
        (void)response.WriteError(request, status);
        return Error { std::string(ErrorKind::UpgradeRefused), "WebSocket upgrade refused: " + reason,
            { { std::string(ErrorFieldName::Status), static_cast<std::int64_t>(status) } } };
    };
    if (request.method() != http::verb::get)
        return refuse(http::status::method_not_allowed, "the method is not GET");
    if (!IsValidUpgrade(request))
        return refuse(http::status::bad_request, "the request is no valid WebSocket upgrade");
    if (!IsSameOrigin(request))
        return refuse(http::status::forbidden, "the Origin header names another host, or a Host that is no address");

    websocket::stream<BufferedSocket> stream { response.TakeSocket() };
    stream.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& answer) { answer.set(http::field::server, "Zintorel"); }));
    stream.write_buffer_bytes(writeBufferBytes);

    beast::error_code ec;
    stream.accept(request, ec);
    if (ec)
        return Error { std::string(ErrorKind::UpgradeFailed), "WebSocket upgrade failed: " + ec.message() };
    // Set once the handshake is over, so it bounds only a closing handshake that this side starts: a board
    // that is sent a close (its message was too big) and never answers it is dropped after the limit (the
    // connection bounds one that the board starts). No idle limit, no keep-alive pings.
    stream.set_option(websocket::stream_base::timeout {
        closeTimeLimit,
        websocket::stream_base::none(),
        false,
    });
    return std::make_shared<WebSocketConnection>(std::move(stream), response.Runtime(), readBufferBytes, maxMessageBytes,
        closeTimeLimit);
}

} // namespace zintorel::devicelink
