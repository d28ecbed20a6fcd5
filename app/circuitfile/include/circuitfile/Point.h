#pragma once

namespace zintorel::circuitfile {

// A point in world coordinates.
struct Point {
    double x { 0 };
    double y { 0 };

    bool operator==(Point const&) const = default;
};

} // namespace zintorel::circuitfile
