#include "reference/GateKinds.h"

#include <engine/GateKinds.h>

namespace zintorel::engine::reference {

namespace {

// A gate of the kind that the indexed engine's `indexedFactory` makes: its input count, read once from
// a gate of that factory, and `evaluate`, the indexed engine's evaluation function of that kind.
template<engine::GateFactory indexedFactory, EvaluationFunction evaluate>
std::shared_ptr<LogicGate> NewGate(Simulator* simulator, std::int64_t id)
{
    static std::int64_t const inputCount = indexedFactory(nullptr, 0)->InputCount();
    return std::make_shared<LogicGate>(simulator, id, inputCount, evaluate);
}

} // namespace

std::shared_ptr<LogicGate> NewNotGate(Simulator* simulator, std::int64_t id)
{
    return NewGate<engine::NewNotGate, engine::EvaluateNot>(simulator, id);
}

std::shared_ptr<LogicGate> NewAndGate(Simulator* simulator, std::int64_t id)
{
    return NewGate<engine::NewAndGate, engine::EvaluateAnd>(simulator, id);
}

std::shared_ptr<LogicGate> NewOrGate(Simulator* simulator, std::int64_t id)
{
    return NewGate<engine::NewOrGate, engine::EvaluateOr>(simulator, id);
}

std::shared_ptr<LogicGate> NewNandGate(Simulator* simulator, std::int64_t id)
{
    return NewGate<engine::NewNandGate, engine::EvaluateNand>(simulator, id);
}

std::shared_ptr<LogicGate> NewNorGate(Simulator* simulator, std::int64_t id)
{
    return NewGate<engine::NewNorGate, engine::EvaluateNor>(simulator, id);
}

std::shared_ptr<LogicGate> NewXorGate(Simulator* simulator, std::int64_t id)
{
    return NewGate<engine::NewXorGate, engine::EvaluateXor>(simulator, id);
}

} // namespace zintorel::engine::reference
