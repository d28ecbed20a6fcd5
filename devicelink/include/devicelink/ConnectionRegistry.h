#pragma once

#include <devicelink/ConnectionStore.h>
#include <devicelink/DeviceConnection.h>
#include <devicelink/LinkErrors.h>
#include <zintorel/Result.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace zintorel::devicelink {

// How long one command write may take. A board that stops reading would otherwise hold `connectionMutex`,
// and with it every board, the polling thread and the page's board list, for ever. A write past the limit
// fails and its connection is closed (a message cut off mid-way leaves nothing sound to write after it).
inline constexpr std::chrono::milliseconds CommandWriteTimeLimit { 2000 };

// The live board connections of the device link server. `connectionMutex` is the innermost lock of the
// program: every operation takes it for its whole body and takes no other lock while holding it.
class ConnectionRegistry final : public ConnectionStore {
public:
    ConnectionRegistry() = default;
    ConnectionRegistry(ConnectionRegistry const&) = delete;
    ConnectionRegistry& operator=(ConnectionRegistry const&) = delete;

    ConnectionId AddConnection(std::shared_ptr<DeviceSocket> socket) override;
    Result<std::shared_ptr<DeviceSocket>> GetConnection(ConnectionId connectionId) const override;
    Result<DeviceMetadata> GetConnectionMetadata(ConnectionId connectionId) const override;
    Result<PinReadings> GetConnectionPinReadings(ConnectionId connectionId) const override;
    std::vector<ConnectionId> ListConnectionIds() const override;
    void RemoveConnection(ConnectionId connectionId) override;
    Status SetConnectionMetadata(ConnectionId connectionId, std::string key, std::string value) override;
    Status SetConnectionPinReading(ConnectionId connectionId, std::int64_t pin, std::string value) override;

    // Writes the command text, unchanged, as one whole text message on that board's connection, holding
    // `connectionMutex` for the write, so commands to all boards go out one at a time. An unknown id returns
    // the lookup error and writes nothing; a failed or timed-out write returns a CommandWriteFailed error.
    Status SendCommand(ConnectionId connectionId, std::string_view text);

private:
    // The record with the id, or null; the caller holds `connectionMutex`.
    DeviceConnection* FindConnection(ConnectionId connectionId);
    DeviceConnection const* FindConnection(ConnectionId connectionId) const;
    // A copy of one member of the record with the id, under `connectionMutex`, or the lookup error.
    template<typename Member>
    Result<Member> CopyOfMember(ConnectionId connectionId, Member DeviceConnection::*member) const;

    std::unordered_map<ConnectionId, DeviceConnection> entries;
    mutable std::mutex connectionMutex;
    ConnectionId nextConnectionId { 0 };
};

// The registry of a new device link server: no connections, next connection id 0.
std::shared_ptr<ConnectionRegistry> NewConnectionRegistry();

} // namespace zintorel::devicelink
