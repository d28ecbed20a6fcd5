#include "reference/GateKinds.h"

namespace zintorel::engine::reference {

namespace {

bool IsHigh(Level const& level) { return level == LevelHigh; }
bool IsLow(Level const& level) { return level == LevelLow; }

} // namespace

std::shared_ptr<LogicGate> NewNotGate(Simulator* simulator, std::int64_t id)
{
    return std::make_shared<LogicGate>(simulator, id, 1, EvaluateNot);
}

std::shared_ptr<LogicGate> NewAndGate(Simulator* simulator, std::int64_t id)
{
    return std::make_shared<LogicGate>(simulator, id, 2, EvaluateAnd);
}

std::shared_ptr<LogicGate> NewOrGate(Simulator* simulator, std::int64_t id)
{
    return std::make_shared<LogicGate>(simulator, id, 2, EvaluateOr);
}

std::shared_ptr<LogicGate> NewNandGate(Simulator* simulator, std::int64_t id)
{
    return std::make_shared<LogicGate>(simulator, id, 2, EvaluateNand);
}

std::shared_ptr<LogicGate> NewNorGate(Simulator* simulator, std::int64_t id)
{
    return std::make_shared<LogicGate>(simulator, id, 2, EvaluateNor);
}

std::shared_ptr<LogicGate> NewXorGate(Simulator* simulator, std::int64_t id)
{
    return std::make_shared<LogicGate>(simulator, id, 2, EvaluateXor);
}

Level EvaluateNot(std::span<Level const> inputs)
{
    auto const& a = inputs[0];
    if (IsHigh(a))
        return LevelLow;
    if (IsLow(a))
        return LevelHigh;
    return LevelUnknown;
}

Level EvaluateAnd(std::span<Level const> inputs)
{
    auto const& a = inputs[0];
    auto const& b = inputs[1];
    if (IsLow(a) || IsLow(b))
        return LevelLow;
    if (IsHigh(a))
        return b;
    if (IsHigh(b))
        return a;
    return LevelUnknown;
}

Level EvaluateOr(std::span<Level const> inputs)
{
    auto const& a = inputs[0];
    auto const& b = inputs[1];
    if (IsHigh(a) || IsHigh(b))
        return LevelHigh;
    if (IsLow(a))
        return b;
    if (IsLow(b))
        return a;
    return LevelUnknown;
}

Level EvaluateNand(std::span<Level const> inputs)
{
    auto const& a = inputs[0];
    auto const& b = inputs[1];
    if (IsLow(a) || IsLow(b))
        return LevelHigh;
    if (IsHigh(a) && IsHigh(b))
        return LevelLow;
    return LevelUnknown;
}

Level EvaluateNor(std::span<Level const> inputs)
{
    auto const& a = inputs[0];
    auto const& b = inputs[1];
    if (IsHigh(a) || IsHigh(b))
        return LevelLow;
    if (IsLow(a) && IsLow(b))
        return LevelHigh;
    return LevelUnknown;
}

Level EvaluateXor(std::span<Level const> inputs)
{
    auto const& a = inputs[0];
    auto const& b = inputs[1];
    if (a.Text().empty() || b.Text().empty())
        return LevelUnknown;
    if (a == b)
        return LevelLow;
    return LevelHigh;
}

} // namespace zintorel::engine::reference
