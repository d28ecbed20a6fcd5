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
    static std::unique_ptr<Simulator> New(std::int64_t limit = Simulator::defaultCascadeStepLimit) { return engine::NewSimulator(limit); }
};

struct ReferenceEngine {
    using Simulator = reference::Simulator;
    static std::unique_ptr<Simulator> New(std::int64_t limit = Simulator::defaultCascadeStepLimit) { return reference::NewSimulator(limit); }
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
