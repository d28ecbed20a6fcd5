#pragma once

#include <circuitfile/OptionalList.h>
#include <circuitfile/Point.h>

#include <string>

namespace zintorel::circuitfile {

// A wire as the file stores it: its page element id and its two end points, the start first.
struct NodeFileRepr {
    std::string id;
    OptionalList<Point> points;

    bool operator==(NodeFileRepr const&) const = default;
};

} // namespace zintorel::circuitfile
