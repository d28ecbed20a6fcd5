#pragma once

#include <circuitfile/Point.h>

#include <string>

namespace zintorel::circuitfile {

// A placed part other than a wire: its page element id, its component type word and its top-left corner.
struct ComponentFileRepr {
    std::string id;
    std::string type;
    Point position;

    bool operator==(ComponentFileRepr const&) const = default;
};

} // namespace zintorel::circuitfile
