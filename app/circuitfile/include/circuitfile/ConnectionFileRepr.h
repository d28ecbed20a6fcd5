#pragma once

#include <cstdint>
#include <string>

namespace zintorel::circuitfile {

// An attachment of a wire to a part's terminal: the wire's id, the part's id, the terminal type word
// ("INPUT" or "OUTPUT") and the terminal's number (inputs count from 0, an output is 0).
struct ConnectionFileRepr {
    std::string node;
    std::string component;
    std::string type;
    std::int64_t index { 0 };

    bool operator==(ConnectionFileRepr const&) const = default;
};

} // namespace zintorel::circuitfile
