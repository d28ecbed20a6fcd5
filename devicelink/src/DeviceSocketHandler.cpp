#include <devicelink/DeviceSocketHandler.h>

#include <devicelink/LinkProtocol.h>
#include <devicelink/Upgrader.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

namespace zintorel::devicelink {

namespace {

// The settings of every board connection's upgrade.
constexpr Upgrader deviceUpgrader {};

// Only the blank (code 32) is removed, at both ends; tabs, line feeds and inner blanks stay.
std::string_view TrimBlanks(std::string_view text)
{
    auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// A whole decimal number within the signed 64-bit range: digits only, with at most one leading sign.
std::optional<std::int64_t> ParsePin(std::string_view text)
{
    auto digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // A minus stays in the parsed text so that the most negative value fits.
    auto parsed = text.front() == '-' ? text : digits;
    std::int64_t pin = 0;
    auto [end, ec] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), pin);
    if (ec != std::errc {} || end != parsed.data() + parsed.size())
        return std::nullopt;
    return pin;
}

// The text between the first ":" and the second ":" (or the end), and the text before the first ":";
// nothing when the text holds no ":".
struct Pair {
    std::string_view first;
    std::string_view second;
};

std::optional<Pair> SplitAtColons(std::string_view rest)
{
    auto colon = rest.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    auto second = rest.substr(colon + 1);
    return Pair { rest.substr(0, colon), second.substr(0, second.find(':')) };
}

} // namespace

DeviceSocketHandler::DeviceSocketHandler(std::shared_ptr<ConnectionStore> store, std::shared_ptr<LogWriter> logWriter)
    : store(std::move(store))
    , logWriter(std::move(logWriter))
{
}

std::shared_ptr<DeviceSocketHandler> NewDeviceSocketHandler(std::shared_ptr<ConnectionStore> store,
    std::shared_ptr<LogWriter> logWriter)
{
    return std::make_shared<DeviceSocketHandler>(std::move(store), std::move(logWriter));
}

void DeviceSocketHandler::Log(std::string const& line)
{
    if (logWriter)
        (void)logWriter->Write(line);
}

void DeviceSocketHandler::ServeHTTP(ResponseWriter& response, HttpRequest const& request)
{
    auto upgraded = deviceUpgrader.Upgrade(response, request);
    if (upgraded.HasError())
        return;
    auto connection = std::move(upgraded).Value();

    auto id = store->AddConnection(connection);
    Log("device connection " + std::to_string(id) + " opened\n");

    while (true) {
        auto message = connection->ReadMessage();
        if (message.HasError())
            break;
        auto const& payload = message.Value().payload;
        Log("device connection " + std::to_string(id) + " message: " + payload + "\n");
        handleDeviceMessage(id, payload);
    }

    // Removal waits for a command being written, so none starts on the closed connection.
    store->RemoveConnection(id);
    connection->Close();
}

void DeviceSocketHandler::handleDeviceMessage(ConnectionId connectionId, std::string_view payload)
{
    auto text = TrimBlanks(payload);

    if (text.starts_with(MetadataPrefix)) {
        if (auto pair = SplitAtColons(text.substr(MetadataPrefix.size())))
            (void)store->SetConnectionMetadata(connectionId, std::string(pair->first), std::string(pair->second));
    }

    if (text.starts_with(ReadingPrefix)) {
        if (auto pair = SplitAtColons(text.substr(ReadingPrefix.size()))) {
            if (auto pin = ParsePin(pair->first))
                (void)store->SetConnectionPinReading(connectionId, *pin, std::string(pair->second));
        }
    }
}

} // namespace zintorel::devicelink
