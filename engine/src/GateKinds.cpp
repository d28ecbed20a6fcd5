/*
 * Builds the gates of each kind and computes their outputs in three-valued logic. A new gate takes
 * its input count and evaluation function from the same kind constant, which keeps the two
 * matched, since the functions index their inputs without checking the span's size. An output is
 * known as soon as the known inputs decide it, whatever the others are.
 */
#include "engine/GateKinds.h"

namespace zintorel::engine {

namespace {

bool IsHigh(Level const& level) { return level == LevelHigh; }
bool IsLow(Level const& level) { return level == LevelLow; }

} // namespace

// The gate is only built here; registering it is left to the caller.
std::shared_ptr<LogicGate> NewNotGate(Propagator* simulator, std::int64_t id)
{
    return std::make_shared<LogicGate>(simulator, id, notGate.inputCount, notGate.evaluate);
}

std::shared_ptr<LogicGate> NewAndGate(Propagator* simulator, std::int64_t id)
{
    return std::make_shared<LogicGate>(simulator, id, andGate.inputCount, andGate.evaluate);
}

std::shared_ptr<LogicGate> NewOrGate(Propagator* simulator, std::int64_t id)
{
    return std::make_shared<LogicGate>(simulator, id, orGate.inputCount, orGate.evaluate);
}

std::shared_ptr<LogicGate> NewNandGate(Propagator* simulator, std::int64_t id)
{
    return std::make_shared<LogicGate>(simulator, id, nandGate.inputCount, nandGate.evaluate);
}

std::shared_ptr<LogicGate> NewNorGate(Propagator* simulator, std::int64_t id)
{
    return std::make_shared<LogicGate>(simulator, id, norGate.inputCount, norGate.evaluate);
}

std::shared_ptr<LogicGate> NewXorGate(Propagator* simulator, std::int64_t id)
{
    return std::make_shared<LogicGate>(simulator, id, xorGate.inputCount, xorGate.evaluate);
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
    // One low input decides the output, even when the other is unknown.
    if (IsLow(a) || IsLow(b))
        return LevelLow;
    // A high input leaves the decision to the other one: high with unknown gives unknown, high
    // with high gives high.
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
    // Neither input is high here, so a low one passes the other on: low with unknown stays
    // unknown.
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
    // A low output needs both inputs known to be high; high with unknown falls through to unknown.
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
    // Must come before the comparison: two unknown inputs are equal and would otherwise give low.
    if (a == LevelUnknown || b == LevelUnknown)
        return LevelUnknown;
    if (a == b)
        return LevelLow;
    return LevelHigh;
}

} // namespace zintorel::engine
