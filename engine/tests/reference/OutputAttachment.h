#pragma once

#include <memory>

namespace zintorel::engine::reference {

class Node;
class OutputProvider;

// One node driven by one element's output.
struct OutputAttachment {
    std::shared_ptr<Node> attachedNode;
    std::shared_ptr<OutputProvider> provider;
};

} // namespace zintorel::engine::reference
