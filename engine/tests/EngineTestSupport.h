#pragma once

#include "RecordingObserver.h"

#include <engine/EngineErrors.h>
#include <engine/Simulator.h>
#include <reference/Simulator.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zintorel::engine::testing {

inline ::testing::AssertionResult Succeeded(Status const& status)
{
    if (status.HasValue())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << status.GetError().Render();
}

inline ::testing::AssertionResult FailedWith(Status const& status, std::string_view kind)
{
    if (status.HasValue())
        return ::testing::AssertionFailure() << "succeeded, expected " << kind;
    if (status.GetError().kind != kind)
        return ::testing::AssertionFailure() << status.GetError().Render() << ", expected " << kind;
    return ::testing::AssertionSuccess();
}

// The two engines that the typed suites run over: the indexed one and the plain-list reference.
struct IndexedEngine {
    using Simulator = engine::Simulator;
    static std::unique_ptr<Simulator> New(CascadeBounds bounds = defaultCascadeBounds) { return engine::NewSimulator(bounds); }
};

struct ReferenceEngine {
    using Simulator = reference::Simulator;
    static std::unique_ptr<Simulator> New(CascadeBounds bounds = defaultCascadeBounds) { return reference::NewSimulator(bounds); }
};

using Engines = ::testing::Types<IndexedEngine, ReferenceEngine>;

struct EngineNames {
    template<typename E>
    static std::string GetName(int)
    {
        return std::is_same_v<E, IndexedEngine> ? "Indexed" : "Plain";
    }
};

template<typename AnySimulator>
std::int64_t NetOf(AnySimulator& simulator, Node const& node)
{
    for (auto const& entry : simulator.NodeEntries()) {
        if (entry.element.get() == &node)
            return entry.netId;
    }
    return -1;
}

// A ring of NAND gates with a lamp on each stage: input 0 of every gate comes from a switch, input 1 from
// the stage before, the last stage closing the ring (one stage: the NAND whose output feeds its own input
// 1). Each lamp is attached before or after the next stage's input. With the switch low every stage is
// high; flipping it high starts an oscillation when the number of stages is odd.
template<typename AnySimulator>
struct NandRing {
    std::shared_ptr<Source> switchSource;
    std::vector<std::shared_ptr<LogicGate>> gates;
    std::vector<std::shared_ptr<Node>> stages;
    std::vector<std::shared_ptr<OutputReader>> lamps;

    NandRing(AnySimulator& simulator, int count, bool lampFirst)
        : switchSource(simulator.AddSource())
    {
        EXPECT_TRUE(switchSource->SetLevel(LevelLow).HasValue());
        auto enable = simulator.AddNode();
        EXPECT_TRUE(simulator.AttachNodeToOutput(enable, switchSource).HasValue());
        for (int k = 0; k < count; ++k)
            AddStage(simulator, enable);
        for (std::size_t k = 0; k < stages.size(); ++k)
            AttachStage(simulator, k, lampFirst);
    }

private:
    // A gate fed by the switch, its stage node and the stage's lamp.
    void AddStage(AnySimulator& simulator, std::shared_ptr<Node> const& enable)
    {
        gates.push_back(simulator.AddNandGate());
        stages.push_back(simulator.AddNode());
        lamps.push_back(simulator.AddOutputReader());
        EXPECT_TRUE(simulator.AttachNodeToInput(enable, gates.back(), 0).HasValue());
        EXPECT_TRUE(simulator.AttachNodeToOutput(stages.back(), gates.back()).HasValue());
    }

    // Stage `k` into its lamp and into input 1 of the next stage's gate, in the order `lampFirst` says.
    void AttachStage(AnySimulator& simulator, std::size_t k, bool lampFirst)
    {
        auto const lamp = [&] { EXPECT_TRUE(simulator.AttachNodeToInput(stages[k], lamps[k], 0).HasValue()); };
        if (lampFirst)
            lamp();
        EXPECT_TRUE(simulator.AttachNodeToInput(stages[k], gates[(k + 1) % gates.size()], 1).HasValue());
        if (!lampFirst)
            lamp();
    }
};

struct NandRingShape {
    char const* name;
    int count;
    bool lampFirst;
};

// The rings that a user draws first: the one NAND with its lamp after and before the feedback, three
// stages, and a long ring.
inline constexpr NandRingShape nandRingShapes[] {
    { "OneNandLampAfter", 1, false },
    { "OneNandLampBefore", 1, true },
    { "ThreeNands", 3, false },
    { "HundredAndOneNands", 101, false },
};

// A provider and receiver whose output follows a script, one level per evaluation (the last level
// repeats), and which propagates like a gate. Lets a test steer a feedback loop step by step.
class ScriptedGate final : public OutputProvider, public InputReceiver {
public:
    ScriptedGate(Propagator& simulator, std::int64_t id, std::vector<Level> script)
        : simulator(simulator)
        , id(id)
        , script(std::move(script))
    {
    }

    std::int64_t GetId() const override { return id; }
    std::int64_t InputCount() const override { return 1; }
    Level CurrentOutput(EngineLocked) const override { return output; }
    void ApplyInputs(InputLevels const& inputs, EngineLocked locked) override
    {
        seen.push_back(inputs.LevelAt(0));
        output = script[std::min(evaluations, script.size() - 1)];
        ++evaluations;
        simulator.PropagateFromSource(*this, locked);
    }

    std::vector<Level> seen;

private:
    Propagator& simulator;
    std::int64_t id;
    std::vector<Level> script;
    std::size_t evaluations { 0 };
    Level output;
};

} // namespace zintorel::engine::testing
