// The bounds of a cascade: a circuit that never settles stops soon and gives its memory back; the large
// circuits that people draw settle inside the bounds.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace zintorel::engine {
namespace {

using testing::EngineNames;
using testing::Engines;
using testing::NandRing;
using testing::nandRingShapes;
using testing::Succeeded;

// The steps of every cascade, as the observer sees them: node changes and receiver evaluations.
class StepCounter final : public PropagationObserver {
public:
    std::int64_t steps { 0 };
    int cuts { 0 };

    void OnPropagateFromNode(Node const&) override { ++steps; }
    void OnApplyInputs(InputReceiver const&, InputLevels const&) override { ++steps; }
    void OnCascadeCut() override { ++cuts; }
};

// The process's resident memory, from /proc/self/status.
double ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) * 1024.0;
    }
    return 0;
}

template<typename E>
class CascadeBoundsTest : public ::testing::Test {
};
TYPED_TEST_SUITE(CascadeBoundsTest, Engines, EngineNames);

// Each flip of the switch to high starts an oscillation, which stops after a few hundred thousand steps
// (some milliseconds); the engine answers at once afterwards, and the switch low settles the ring.
TYPED_TEST(CascadeBoundsTest, OscillatingRingsStopSoonAndTheEngineStaysUsable)
{
    for (auto const& shape : nandRingShapes) {
        SCOPED_TRACE(shape.name);
        auto simulator = TypeParam::New();
        NandRing ring(*simulator, shape.count, shape.lampFirst);
        StepCounter counter;
        simulator->SetPropagationObserver(&counter);
        for (int flip = 0; flip < 6; ++flip) {
            counter = StepCounter {};
            ASSERT_TRUE(Succeeded(ring.switchSource->SetLevel(LevelHigh)));
            EXPECT_EQ(counter.cuts, 1);
            EXPECT_LE(counter.steps, 300'000) << "flip " << flip;
            EXPECT_EQ(ring.switchSource->CurrentOutput(), LevelHigh);

            counter = StepCounter {};
            ASSERT_TRUE(Succeeded(ring.switchSource->SetLevel(LevelLow)));
            EXPECT_EQ(counter.cuts, 0);
            for (std::size_t k = 0; k < ring.gates.size(); ++k) {
                EXPECT_EQ(ring.gates[k]->CurrentOutput(), LevelHigh) << "stage " << k;
                EXPECT_EQ(ring.stages[k]->ReadState(), LevelHigh) << "stage " << k;
            }
        }
        simulator->SetPropagationObserver(nullptr);
    }
}

// The one NAND with its lamp after the feedback leaves a frame on the stack at every turn of the loop:
// the lamp's evaluation, waiting for the turn to return. The nesting bound stops the loop, so the stack
// stays small, and what it took is given back when the cascade ends.
TYPED_TEST(CascadeBoundsTest, TheStackOfAnOscillationIsBoundedAndGivenBack)
{
    auto simulator = TypeParam::New();
    NandRing ring(*simulator, 1, false);
    auto const residentBefore = ResidentBytes();
    for (int flip = 0; flip < 6; ++flip) {
        ASSERT_TRUE(Succeeded(ring.switchSource->SetLevel(LevelHigh)));
        auto const report = simulator->LastCascade();
        EXPECT_TRUE(report.cut);
        EXPECT_EQ(report.stepLimit, defaultCascadeBounds.minSteps);
        EXPECT_EQ(report.nestingLimit, defaultCascadeBounds.minNesting);
        EXPECT_EQ(report.nesting, report.nestingLimit) << "stopped by its nesting";
        EXPECT_LE(report.steps, report.stepLimit);
        EXPECT_GE(report.frames, static_cast<std::size_t>(report.nestingLimit) / 2) << "a frame for each turn";
        EXPECT_LE(report.frames, 3 * static_cast<std::size_t>(report.nestingLimit) + 3);
        EXPECT_LE(report.capacity, 4096U);
        ASSERT_TRUE(Succeeded(ring.switchSource->SetLevel(LevelLow)));
    }
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers hold freed memory back on purpose.
    (void)residentBefore;
#else
    EXPECT_LE(ResidentBytes() - residentBefore, 8.0 * (1 << 20));
#endif
}

// The widest circuits that people draw settle far inside the bounds: a chain of a million NOT gates,
// each of whose nodes feeds a lamp after the next gate (so that the stack holds a frame for each
// gate), and a 512-bit ripple-carry adder with every input flipped in turn. A deep cascade that
// settles gives its stack back too.
TEST(CascadeBoundsTest, LargeCircuitsSettleInsideTheBounds)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int gates = 200'000;
#else
    constexpr int gates = 1'000'000;
#endif
    {
        auto simulator = NewSimulator();
        auto source = simulator->AddSource();
        ASSERT_TRUE(Succeeded(source->SetLevel(LevelLow)));
        auto node = simulator->AddNode();
        ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(node, source)));
        std::vector<std::shared_ptr<OutputReader>> lamps;
        for (int i = 0; i < gates; ++i) {
            auto gate = simulator->AddNotGate();
            ASSERT_TRUE(simulator->AttachNodeToInput(node, gate, 0).HasValue());
            lamps.push_back(simulator->AddOutputReader());
            ASSERT_TRUE(simulator->AttachNodeToInput(node, lamps.back(), 0).HasValue());
            node = simulator->AddNode();
            ASSERT_TRUE(simulator->AttachNodeToOutput(node, gate).HasValue());
        }
        for (auto const level : { LevelHigh, LevelLow }) {
            ASSERT_TRUE(Succeeded(source->SetLevel(level)));
            auto const report = simulator->LastCascade();
            EXPECT_FALSE(report.cut);
            EXPECT_EQ(report.nesting, gates + 1);
            EXPECT_GE(report.frames, static_cast<std::size_t>(gates));
            EXPECT_LE(report.capacity, 4096U);
            EXPECT_EQ(lamps.front()->ReadState(), level);
            EXPECT_EQ(lamps.back()->ReadState(), level == LevelHigh ? LevelLow : LevelHigh) << "after an odd number of inverters";
            EXPECT_EQ(node->ReadState(), level) << "after an even number of inverters";
        }
    }

    constexpr int bits = 512;
    auto simulator = NewSimulator();
    std::vector<std::shared_ptr<Source>> sources;
    auto input = [&] {
        sources.push_back(simulator->AddSource());
        EXPECT_TRUE(Succeeded(sources.back()->SetLevel(LevelLow)));
        auto node = simulator->AddNode();
        EXPECT_TRUE(Succeeded(simulator->AttachNodeToOutput(node, sources.back())));
        return node;
    };
    auto gate = [&](std::shared_ptr<LogicGate> const& g, std::shared_ptr<Node> const& x, std::shared_ptr<Node> const& y) {
        EXPECT_TRUE(Succeeded(simulator->AttachNodeToInput(x, g, 0)));
        EXPECT_TRUE(Succeeded(simulator->AttachNodeToInput(y, g, 1)));
        auto out = simulator->AddNode();
        EXPECT_TRUE(Succeeded(simulator->AttachNodeToOutput(out, g)));
        return out;
    };
    auto carry = input();
    std::vector<std::shared_ptr<OutputReader>> sums;
    for (int i = 0; i < bits; ++i) {
        auto a = input();
        auto b = input();
        auto half = gate(simulator->AddXorGate(), a, b);
        auto sum = gate(simulator->AddXorGate(), half, carry);
        carry = gate(simulator->AddOrGate(), gate(simulator->AddAndGate(), a, b), gate(simulator->AddAndGate(), half, carry));
        sums.push_back(simulator->AddOutputReader());
        ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(sum, sums.back(), 0)));
    }
    std::int64_t mostSteps = 0;
    std::int64_t deepest = 0;
    CascadeReport report;
    auto const flip = [&](std::shared_ptr<Source> const& source, Level level) {
        ASSERT_TRUE(Succeeded(source->SetLevel(level)));
        report = simulator->LastCascade();
        ASSERT_FALSE(report.cut);
        mostSteps = std::max(mostSteps, report.steps);
        deepest = std::max(deepest, report.nesting);
    };
    for (int round = 0; round < 2; ++round) {
        for (auto const& source : sources)
            flip(source, round == 0 ? LevelHigh : LevelLow);
        // All ones plus a carry in of one: every sum bit one; then all zeros.
        for (auto const& sum : sums)
            EXPECT_EQ(sum->ReadState(), round == 0 ? LevelHigh : LevelLow);
    }
    // Every a high and every b low: each flip of the carry in ripples through all the bits.
    for (int i = 0; i < bits; ++i)
        flip(sources[1 + 2 * static_cast<std::size_t>(i)], LevelHigh);
    for (auto const level : { LevelHigh, LevelLow, LevelHigh }) {
        flip(sources[0], level);
        for (auto const& sum : sums)
            EXPECT_EQ(sum->ReadState(), level == LevelHigh ? LevelLow : LevelHigh);
    }
    EXPECT_LE(mostSteps * 8, report.stepLimit) << "steps of the widest flip";
    EXPECT_LE(deepest * 2, report.nestingLimit) << "nesting of the deepest flip";
    std::printf("adder of %d bits: at most %lld steps of %lld, nesting %lld of %lld\n", bits, static_cast<long long>(mostSteps),
        static_cast<long long>(report.stepLimit), static_cast<long long>(deepest), static_cast<long long>(report.nestingLimit));
}

} // namespace
} // namespace zintorel::engine
