#pragma once

#include <devicelink/ConnectionStore.h>
#include <devicelink/HttpRequest.h>
#include <devicelink/LogWriter.h>
#include <devicelink/ResponseWriter.h>

#include <memory>
#include <string_view>

namespace zintorel::devicelink {

// The device link server's HTTP handler: every request becomes one board connection, registered in the
// store for as long as it lasts. It keeps no state of its own between requests.
class DeviceSocketHandler {
public:
    DeviceSocketHandler(std::shared_ptr<ConnectionStore> store, std::shared_ptr<LogWriter> logWriter);

    // Upgrades the request, registers the connection, stores what the board's messages announce until
    // reading fails, then removes the record and closes the connection. A refused upgrade has answered with
    // an HTTP error and registers nothing.
    void ServeHTTP(ResponseWriter& response, HttpRequest const& request);

    // Parses one board message and stores what it announces for the connection. Never answers.
    void handleDeviceMessage(ConnectionId connectionId, std::string_view payload);

private:
    void Log(std::string const& line);

    std::shared_ptr<ConnectionStore> store;
    std::shared_ptr<LogWriter> logWriter;
};

std::shared_ptr<DeviceSocketHandler> NewDeviceSocketHandler(std::shared_ptr<ConnectionStore> store,
    std::shared_ptr<LogWriter> logWriter);

} // namespace zintorel::devicelink
