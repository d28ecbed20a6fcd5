#pragma once

#include <zintorel/Result.h>

#include <cstdint>
#include <string_view>

namespace zintorel::engine::reference {

// The kinds of the engine's errors, as `Error::kind`. Callers and tests tell errors apart by these.
namespace ErrorKind {

// Registering an element under an id that an entry of its kind already holds (carries `Id`).
inline constexpr std::string_view SourceIdTaken = "SourceIdTaken";
inline constexpr std::string_view LogicGateIdTaken = "LogicGateIdTaken";
inline constexpr std::string_view OutputReaderIdTaken = "OutputReaderIdTaken";
inline constexpr std::string_view NodeIdTaken = "NodeIdTaken";

// Registering an element that an entry of its kind already refers to.
inline constexpr std::string_view SourceAlreadyRegistered = "SourceAlreadyRegistered";
inline constexpr std::string_view LogicGateAlreadyRegistered = "LogicGateAlreadyRegistered";
inline constexpr std::string_view OutputReaderAlreadyRegistered = "OutputReaderAlreadyRegistered";
inline constexpr std::string_view NodeAlreadyRegistered = "NodeAlreadyRegistered";

// Removing an element that no entry of its kind refers to. `NodeNotRegistered` is also what
// `LinkNodes` and `AttachNodeToOutput` give for a node that the registry does not hold.
inline constexpr std::string_view SourceNotRegistered = "SourceNotRegistered";
inline constexpr std::string_view LogicGateNotRegistered = "LogicGateNotRegistered";
inline constexpr std::string_view OutputReaderNotRegistered = "OutputReaderNotRegistered";
inline constexpr std::string_view NodeNotRegistered = "NodeNotRegistered";

// `LinkNodes` of two nets that both have a driver.
inline constexpr std::string_view NetsBothDriven = "NetsBothDriven";

// Attaching and detaching.
inline constexpr std::string_view InputOutOfRange = "InputOutOfRange"; // carries `Index`
inline constexpr std::string_view InputTaken = "InputTaken"; // carries `Index`
inline constexpr std::string_view NetAlreadyDriven = "NetAlreadyDriven";
inline constexpr std::string_view InputNotAttached = "InputNotAttached"; // carries `Index`
inline constexpr std::string_view OutputNotAttached = "OutputNotAttached";

} // namespace ErrorKind

// The names of the numbers that the engine's errors carry, as `ErrorField::name`.
namespace ErrorFieldName {
inline constexpr std::string_view Id = "Id";
inline constexpr std::string_view Index = "Index";
} // namespace ErrorFieldName

} // namespace zintorel::engine::reference
