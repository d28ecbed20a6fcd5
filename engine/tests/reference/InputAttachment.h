#pragma once

#include <cstdint>
#include <memory>

namespace zintorel::engine::reference {

class Node;
class InputReceiver;

// One node feeding one numbered input of a receiver.
struct InputAttachment {
    std::shared_ptr<Node> attachedNode;
    std::shared_ptr<InputReceiver> receiver;
    std::int64_t inputIndex { 0 };
};

} // namespace zintorel::engine::reference
