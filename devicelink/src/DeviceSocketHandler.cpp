#include <devicelink/DeviceSocketHandler.h>

#include <devicelink/LinkProtocol.h>
#include <devicelink/Upgrader.h>

#include <string>
#include <utility>

namespace zintorel::devicelink {

namespace {

// The settings of every board connection's upgrade.
constexpr Upgrader deviceUpgrader {};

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
    auto const message = ParseLinkMessage(payload);
    if (auto const& entry = message.metadata)
        (void)store->SetConnectionMetadata(connectionId, std::string(entry->key), std::string(entry->value));
    if (auto const& reading = message.reading)
        (void)store->SetConnectionPinReading(connectionId, reading->pin, std::string(reading->reading));
}

} // namespace zintorel::devicelink
