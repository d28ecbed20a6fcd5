#pragma once

#include <circuitfile/ComponentFileRepr.h>
#include <circuitfile/ConnectionFileRepr.h>
#include <circuitfile/NodeFileRepr.h>
#include <circuitfile/OptionalList.h>

#include <string>

namespace zintorel::circuitfile {

// The root of a circuit file. The back end treats every id and word in it as opaque text.
struct CircuitFile {
    std::string circuit_name;
    OptionalList<NodeFileRepr> nodes;
    OptionalList<ComponentFileRepr> components;
    OptionalList<ConnectionFileRepr> connections;
    // Each group of linked wires as the list of its wires' ids, the group's first wire first.
    OptionalList<OptionalList<std::string>> node_links;

    bool operator==(CircuitFile const&) const = default;
};

} // namespace zintorel::circuitfile
