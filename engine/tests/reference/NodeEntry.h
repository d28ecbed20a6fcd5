#pragma once

#include <cstdint>
#include <memory>

namespace zintorel::engine::reference {

class Node;

// One registered `Node` of the `ElementRegistry`, with the id of the net that the node belongs to. The
// `netId` is the one field that changes after the entry is appended: the `Simulator` rewrites it when it
// merges two nets.
struct NodeEntry {
    std::int64_t id { 0 };
    std::shared_ptr<Node> element;
    std::int64_t netId { 0 };
};

} // namespace zintorel::engine::reference
