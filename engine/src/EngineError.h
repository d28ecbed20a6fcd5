/*
 * Puts the wording, kind and optional number of the engine's errors in one place, so that code
 * which refuses an operation only picks a function. Each function builds a fresh `Error` that owns
 * its strings, and none of them throws the error or changes engine state. Several functions share
 * one error kind and differ only in the message.
 */
#pragma once

#include "engine/EngineErrors.h"

#include <zintorel/Result.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace zintorel::engine {

// Builds the engine's error values: a kind, a message and the number that the message names.
inline Error MakeError(std::string_view kind, std::string message)
{
    return Error { std::string(kind), std::move(message), {} };
}

// The value goes into the error as a named field, so a caller can read it without parsing the
// message.
inline Error MakeError(std::string_view kind, std::string message, std::string_view fieldName, std::int64_t value)
{
    return Error { std::string(kind), std::move(message), { ErrorField { std::string(fieldName), value } } };
}

// The errors of both engines, the indexed one and the plain-list one that tests compare it with.

// The registry's three errors of one element kind.
struct KindErrors {
    // These views do not own their text, so it must outlive the `KindErrors` value. The errors
    // made from them copy it.
    std::string_view idTaken;
    std::string_view alreadyRegistered;
    std::string_view notRegistered;
    std::string_view word;

    // For example, `sourceErrors.IdTaken(7)` reads "a source is already registered with id 7" and
    // carries 7 in its `Id` field.
    Error IdTaken(std::int64_t id) const
    {
        return MakeError(idTaken, "a " + std::string(word) + " is already registered with id " + std::to_string(id), ErrorFieldName::Id, id);
    }
    Error AlreadyRegistered() const { return MakeError(alreadyRegistered, "this " + std::string(word) + " is already registered"); }
    Error NotRegistered() const { return MakeError(notRegistered, "this " + std::string(word) + " is not registered"); }
};

inline constexpr KindErrors sourceErrors { ErrorKind::SourceIdTaken, ErrorKind::SourceAlreadyRegistered, ErrorKind::SourceNotRegistered, "source" };
inline constexpr KindErrors gateErrors { ErrorKind::LogicGateIdTaken, ErrorKind::LogicGateAlreadyRegistered, ErrorKind::LogicGateNotRegistered, "logic gate" };
inline constexpr KindErrors readerErrors { ErrorKind::OutputReaderIdTaken, ErrorKind::OutputReaderAlreadyRegistered, ErrorKind::OutputReaderNotRegistered,
    "output reader" };
inline constexpr KindErrors nodeErrors { ErrorKind::NodeIdTaken, ErrorKind::NodeAlreadyRegistered, ErrorKind::NodeNotRegistered, "node" };

// Has the same kind as an unregistered node in `nodeErrors` and in `OutputNodeNotRegisteredError`;
// it carries no field, so it does not tell which of the nodes is missing.
inline Error LinkNodeNotRegisteredError() { return MakeError(ErrorKind::NodeNotRegistered, "cannot link nodes: a node is not registered"); }
inline Error NetsBothDrivenError() { return MakeError(ErrorKind::NetsBothDriven, "cannot link nodes: both nets are driven"); }

// The index is reported as the caller gave it: 2 gives "input 2 is out of range" and an `Index`
// field of 2.
inline Error InputOutOfRangeError(std::int64_t index)
{
    return MakeError(ErrorKind::InputOutOfRange, "input " + std::to_string(index) + " is out of range", ErrorFieldName::Index, index);
}
inline Error InputTakenError(std::int64_t index)
{
    return MakeError(ErrorKind::InputTaken, "input " + std::to_string(index) + " is already attached", ErrorFieldName::Index, index);
}
inline Error InputNotAttachedError(std::int64_t index)
{
    return MakeError(ErrorKind::InputNotAttached, "input " + std::to_string(index) + " is not attached", ErrorFieldName::Index, index);
}
inline Error OutputNodeNotRegisteredError()
{
    return MakeError(ErrorKind::NodeNotRegistered, "cannot attach an output: the node is not registered");
}
inline Error NetAlreadyDrivenError()
{
    return MakeError(ErrorKind::NetAlreadyDriven, "cannot attach an output: the node's net is already driven");
}
// Shares its kind with the next error: here the output has no attachment, there it is the given
// node that it does not drive.
inline Error OutputNotAttachedError() { return MakeError(ErrorKind::OutputNotAttached, "the output is not attached"); }
inline Error OutputNotAttachedToNodeError() { return MakeError(ErrorKind::OutputNotAttached, "the output does not drive this node"); }

} // namespace zintorel::engine
