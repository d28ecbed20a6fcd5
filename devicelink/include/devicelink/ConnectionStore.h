#pragma once

#include <devicelink/DeviceMetadata.h>
#include <devicelink/DeviceSocket.h>
#include <devicelink/LinkErrors.h>
#include <zintorel/Result.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zintorel::devicelink {

// Connection ids are handed out one per upgraded board connection, from 0 up, never reused within a run.
using ConnectionId = std::int64_t;

// A board's latest reading text per pin.
using PinReadings = std::map<std::int64_t, std::string>;

// What the device socket handler needs of the registry, in slot order. Every operation runs alone under the
// registry's lock; the maps and lists handed out are copies that belong to the caller.
class ConnectionStore {
public:
    virtual ~ConnectionStore() = default;

    // Registers a new record with empty maps under the next id and returns that id. Never fails.
    virtual ConnectionId AddConnection(std::shared_ptr<DeviceSocket> socket) = 0;
    virtual Result<std::shared_ptr<DeviceSocket>> GetConnection(ConnectionId connectionId) const = 0;
    virtual Result<DeviceMetadata> GetConnectionMetadata(ConnectionId connectionId) const = 0;
    virtual Result<PinReadings> GetConnectionPinReadings(ConnectionId connectionId) const = 0;
    // The ids of all records, in no defined order.
    virtual std::vector<ConnectionId> ListConnectionIds() const = 0;
    // Deletes the record; an unknown id changes nothing. The socket is not closed here.
    virtual void RemoveConnection(ConnectionId connectionId) = 0;
    virtual Status SetConnectionMetadata(ConnectionId connectionId, std::string key, std::string value) = 0;
    virtual Status SetConnectionPinReading(ConnectionId connectionId, std::int64_t pin, std::string value) = 0;
};

} // namespace zintorel::devicelink
