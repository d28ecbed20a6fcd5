#pragma once

#include "reference/EngineErrors.h"

#include <zintorel/Result.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace zintorel::engine::reference {

// Builds the engine's error values: a kind, a message and the number that the message names.
inline Error MakeError(std::string_view kind, std::string message)
{
    return Error { std::string(kind), std::move(message), {} };
}

inline Error MakeError(std::string_view kind, std::string message, std::string_view fieldName, std::int64_t value)
{
    return Error { std::string(kind), std::move(message), { ErrorField { std::string(fieldName), value } } };
}

} // namespace zintorel::engine::reference
