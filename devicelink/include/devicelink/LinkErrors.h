#pragma once

#include <string_view>

namespace zintorel::devicelink {

// The kinds of the device link server's errors, as `Error::kind`. Callers and tests tell errors apart by
// these.
namespace ErrorKind {

// The registry: an operation given a connection id that no record has (carries `ConnectionId`, also in
// its message), and a command whose write failed or timed out (carries `ConnectionId` and the write
// failure's message).
inline constexpr std::string_view ConnectionNotFound = "ConnectionNotFound";
inline constexpr std::string_view CommandWriteFailed = "CommandWriteFailed";

// A board's connection: a write that failed or did not finish within the command write time limit, and a
// read that ended the connection (the board closed it or sent a close frame, it broke, or a message was
// too big).
inline constexpr std::string_view WriteFailed = "WriteFailed";
inline constexpr std::string_view WriteTimedOut = "WriteTimedOut";
inline constexpr std::string_view ConnectionEnded = "ConnectionEnded";

// The upgrade: refused with an HTTP error, which has been sent by then (carries `Status`), or failed in
// the WebSocket handshake itself; and an HTTP error answer that could not be written.
inline constexpr std::string_view UpgradeRefused = "UpgradeRefused";
inline constexpr std::string_view UpgradeFailed = "UpgradeFailed";
inline constexpr std::string_view ResponseFailed = "ResponseFailed";

// The server: serving's normal end after Shutdown; the address cannot be used (taken, malformed); accepting
// failed.
inline constexpr std::string_view ServerClosed = "ServerClosed";
inline constexpr std::string_view ListenFailed = "ListenFailed";
inline constexpr std::string_view AcceptFailed = "AcceptFailed";

} // namespace ErrorKind

// The names of the numbers that the device link server's errors carry, as `ErrorField::name`.
namespace ErrorFieldName {
inline constexpr std::string_view ConnectionId = "ConnectionId";
inline constexpr std::string_view Status = "Status";
} // namespace ErrorFieldName

} // namespace zintorel::devicelink
