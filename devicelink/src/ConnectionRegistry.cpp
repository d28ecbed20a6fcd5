#include <devicelink/ConnectionRegistry.h>

#include <string>
#include <utility>

namespace zintorel::devicelink {

namespace {

Error ConnectionNotFound(ConnectionId connectionId)
{
    return Error {
        std::string(ErrorKind::ConnectionNotFound),
        "no device connection with id " + std::to_string(connectionId),
        { { std::string(ErrorFieldName::ConnectionId), connectionId } },
    };
}

} // namespace

std::shared_ptr<ConnectionRegistry> NewConnectionRegistry()
{
    return std::make_shared<ConnectionRegistry>();
}

DeviceConnection* ConnectionRegistry::FindConnection(ConnectionId connectionId)
{
    auto found = entries.find(connectionId);
    return found == entries.end() ? nullptr : &found->second;
}

DeviceConnection const* ConnectionRegistry::FindConnection(ConnectionId connectionId) const
{
    auto found = entries.find(connectionId);
    return found == entries.end() ? nullptr : &found->second;
}

ConnectionId ConnectionRegistry::AddConnection(std::shared_ptr<DeviceSocket> socket)
{
    std::lock_guard lock(connectionMutex);
    ConnectionId id = nextConnectionId;
    entries.emplace(id, DeviceConnection { std::move(socket) });
    ++nextConnectionId;
    return id;
}

template<typename Member>
Result<Member> ConnectionRegistry::CopyOfMember(ConnectionId connectionId, Member DeviceConnection::*member) const
{
    std::lock_guard lock(connectionMutex);
    auto const* connection = FindConnection(connectionId);
    if (!connection)
        return ConnectionNotFound(connectionId);
    return connection->*member;
}

Result<std::shared_ptr<DeviceSocket>> ConnectionRegistry::GetConnection(ConnectionId connectionId) const
{
    return CopyOfMember(connectionId, &DeviceConnection::socket);
}

Result<DeviceMetadata> ConnectionRegistry::GetConnectionMetadata(ConnectionId connectionId) const
{
    return CopyOfMember(connectionId, &DeviceConnection::metadata);
}

Result<PinReadings> ConnectionRegistry::GetConnectionPinReadings(ConnectionId connectionId) const
{
    return CopyOfMember(connectionId, &DeviceConnection::pinReadings);
}

std::vector<ConnectionId> ConnectionRegistry::ListConnectionIds() const
{
    std::lock_guard lock(connectionMutex);
    std::vector<ConnectionId> ids;
    ids.reserve(entries.size());
    for (auto const& [id, connection] : entries)
        ids.push_back(id);
    return ids;
}

void ConnectionRegistry::RemoveConnection(ConnectionId connectionId)
{
    std::lock_guard lock(connectionMutex);
    entries.erase(connectionId);
}

Status ConnectionRegistry::SetConnectionMetadata(ConnectionId connectionId, std::string key, std::string value)
{
    std::lock_guard lock(connectionMutex);
    auto* connection = FindConnection(connectionId);
    if (!connection)
        return ConnectionNotFound(connectionId);
    connection->metadata.insert_or_assign(std::move(key), std::move(value));
    return {};
}

Status ConnectionRegistry::SetConnectionPinReading(ConnectionId connectionId, std::int64_t pin, std::string value)
{
    std::lock_guard lock(connectionMutex);
    auto* connection = FindConnection(connectionId);
    if (!connection)
        return ConnectionNotFound(connectionId);
    connection->pinReadings.insert_or_assign(pin, std::move(value));
    return {};
}

Status ConnectionRegistry::SendCommand(ConnectionId connectionId, std::string_view text)
{
    // Held for the whole write: commands go out one at a time, and a record is never removed while a
    // command is being written on its connection. The write's time limit bounds how long this can take.
    std::lock_guard lock(connectionMutex);
    auto* connection = FindConnection(connectionId);
    if (!connection)
        return ConnectionNotFound(connectionId);
    auto const writeFailed = [connectionId](std::string const& reason) {
        return Error { std::string(ErrorKind::CommandWriteFailed), "command to device connection " + std::to_string(connectionId) + " failed: " + reason,
            { { std::string(ErrorFieldName::ConnectionId), connectionId } } };
    };
    if (!connection->socket)
        return writeFailed("the connection has no socket");
    auto written = connection->socket->WriteMessage(text);
    if (written.HasError())
        return writeFailed(written.GetError().message);
    return {};
}

} // namespace zintorel::devicelink
