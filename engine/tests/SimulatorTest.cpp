/*
 * Runs every typed test once for each engine in Engines, so all of them must give the same ids,
 * levels and order of steps. A test wires sources, nodes, gates and readers through the simulator,
 * then often sets a RecordingObserver around a single call and compares the recorded lines. The
 * observer goes in after the wiring, so that only the steps of that call are seen, and is taken
 * out again before the local goes away. The three suites cover ids and basic order, the merging of
 * nets by LinkNodes, and cascades that run through loops.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace zintorel::engine {
namespace {

using testing::FailedWith;
using testing::NetOf;
using testing::RecordingObserver;
using testing::EngineNames;
using testing::Engines;
using testing::Succeeded;

// Holds no state: it only carries the engine type to TypeParam, and each test makes its own
// simulator with TypeParam::New().
template<typename E>
class SimulatorTest : public ::testing::Test {
};
TYPED_TEST_SUITE(SimulatorTest, Engines, EngineNames);

// A node takes one number for itself and the next for its net, while other elements take one. The
// first node gets 0 with net 1, then come source 2, gate 3, reader 4 and node 5, whose net takes
// 6, so the last node is 7.
TYPED_TEST(SimulatorTest, NodesTakeTwoIdsFromTheOneSequence)
{
    auto simulator = TypeParam::New();
    auto node = simulator->AddNode();
    EXPECT_EQ(node->GetId(), 0);
    EXPECT_EQ(NetOf(*simulator, *node), 1);
    auto source = simulator->AddSource();
    EXPECT_EQ(source->GetId(), 2);
    auto gate = simulator->AddXorGate();
    EXPECT_EQ(gate->GetId(), 3);
    EXPECT_EQ(simulator->AddOutputReader()->GetId(), 4);
    EXPECT_EQ(simulator->AddNode()->GetId(), 5);
    EXPECT_EQ(simulator->AddNode()->GetId(), 7);

    // Each lookup searches a single kind of element and returns the object that was added. An id
    // of another kind, a net id, a negative id and an id not yet given out all yield null.
    EXPECT_EQ(simulator->RetrieveNode(0), node);
    EXPECT_EQ(simulator->RetrieveSource(2), source);
    EXPECT_EQ(simulator->RetrieveLogicGate(3), gate);
    EXPECT_EQ(simulator->RetrieveNode(1), nullptr) << "a net id is no node id";
    EXPECT_EQ(simulator->RetrieveSource(3), nullptr) << "a gate is no source";
    EXPECT_EQ(simulator->RetrieveOutputReader(2), nullptr);
    EXPECT_EQ(simulator->RetrieveSource(-1), nullptr);
    EXPECT_EQ(simulator->RetrieveLogicGate(1000), nullptr);

    for (auto const& level : { source->CurrentOutput(), node->ReadState(), gate->CurrentOutput() })
        EXPECT_EQ(level, LevelUnknown);
}

TYPED_TEST(SimulatorTest, PropagationRunsDepthFirstInTheOrderOfNestedCalls)
{
    // The ids in the expected lines follow from the order of these calls: source 0, node 1 with
    // net 2, gate 3, node 4 with net 5, reader 6.
    auto simulator = TypeParam::New();
    auto source = simulator->AddSource();
    auto node1 = simulator->AddNode();
    auto gate = simulator->AddNotGate();
    auto node4 = simulator->AddNode();
    auto reader = simulator->AddOutputReader();
    ASSERT_EQ(reader->GetId(), 6);
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(node1, source)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(node1, gate, 0)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(node4, gate)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(node4, reader, 0)));
    EXPECT_EQ(reader->ReadState(), LevelUnknown);

    RecordingObserver observer;
    simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelHigh)));
    simulator->SetPropagationObserver(nullptr);

    // H goes onto net 2, the NOT gate turns it into L, and that L goes onto net 5 and into the
    // reader. A net gets its level before its node feeds anything, and a gate passes its output on
    // as soon as its inputs are applied.
    std::vector<std::string> const expected {
        "PropagateFromSource 0",
        "SetNetLevel 2 H",
        "PropagateFromNode 1",
        "ApplyInputs 3 {0:H}",
        "PropagateFromSource 3",
        "SetNetLevel 5 L",
        "PropagateFromNode 4",
        "ApplyInputs 6 {0:L}",
    };
    EXPECT_EQ(observer.steps, expected);
    EXPECT_EQ(node1->ReadState(), LevelHigh);
    EXPECT_EQ(node4->ReadState(), LevelLow);
    EXPECT_EQ(reader->ReadState(), LevelLow);

    // The same level again propagates nothing.
    observer.steps.clear();
    simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelHigh)));
    simulator->SetPropagationObserver(nullptr);
    EXPECT_TRUE(observer.steps.empty());
}

// A fixture of two small nets: net A of nodes a1, a2 and net B of nodes b1, b2, each node feeding one
// output reader so that evaluations are visible.
template<typename E>
class LinkNodesTest : public ::testing::Test {
protected:
    // The nodes take ids 0, 2, 4 and 6 with nets 1, 3, 5 and 7. Linking two undriven nets keeps
    // the net of the first argument, so nets 1 and 5 remain, and netA and netB are read only after
    // that. readers[0] to readers[3] follow the order a1, a2, b1, b2. A failed ASSERT here keeps
    // the test body from running.
    void SetUp() override
    {
        a1 = simulator->AddNode();
        a2 = simulator->AddNode();
        b1 = simulator->AddNode();
        b2 = simulator->AddNode();
        ASSERT_TRUE(Succeeded(simulator->LinkNodes(a1, a2)));
        ASSERT_TRUE(Succeeded(simulator->LinkNodes(b1, b2)));
        for (auto const& node : { a1, a2, b1, b2 }) {
            auto reader = simulator->AddOutputReader();
            ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(node, reader, 0)));
            readers.push_back(reader);
        }
        netA = NetOf(*simulator, *a1);
        netB = NetOf(*simulator, *b1);
    }

    // Gives the net of a1, a2, b1 and b2 in that order, so one comparison shows both which nets
    // merged and which id survived.
    std::vector<std::int64_t> Nets()
    {
        return { NetOf(*simulator, *a1), NetOf(*simulator, *a2), NetOf(*simulator, *b1), NetOf(*simulator, *b2) };
    }

    // Declared before the nodes and readers, so it is made first and destroyed after the fixture
    // has released its own pointers to them.
    std::unique_ptr<typename E::Simulator> simulator { E::New() };
    std::shared_ptr<Node> a1, a2, b1, b2;
    std::vector<std::shared_ptr<OutputReader>> readers;
    std::int64_t netA { 0 };
    std::int64_t netB { 0 };
};
TYPED_TEST_SUITE(LinkNodesTest, Engines, EngineNames);

TYPED_TEST(LinkNodesTest, TwoUndrivenNetsTakeTheNetIdOfAAndNothingIsEvaluated)
{
    // The fixture is a dependent base class of the typed test, so its members are found only
    // through `this->`.
    EXPECT_EQ(this->netA, 1);
    EXPECT_EQ(this->netB, 5);
    RecordingObserver observer;
    this->simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(this->simulator->LinkNodes(this->b2, this->a1)));
    this->simulator->SetPropagationObserver(nullptr);
    EXPECT_EQ(this->Nets(), std::vector<std::int64_t>(4, this->netB)) << "a is this->b2 here, so its net survives";
    EXPECT_TRUE(observer.steps.empty());
}

TYPED_TEST(LinkNodesTest, OnlyBDrivenMergesIntoBAndSetsTheNetInRegistryOrder)
{
    auto source = this->simulator->AddSource();
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelHigh)));
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(this->b2, source)));

    RecordingObserver observer;
    this->simulator->SetPropagationObserver(&observer);
    // A is named first, but only B has a driver, and the driven net keeps its id.
    ASSERT_TRUE(Succeeded(this->simulator->LinkNodes(this->a1, this->b1)));
    this->simulator->SetPropagationObserver(nullptr);
    EXPECT_EQ(this->Nets(), std::vector<std::int64_t>(4, this->netB));
    // The driver is applied again to the merged net. Only nodes 0 and 2 pass the level on, since
    // b1 and b2 already held H, and they do so in the order in which they were added.
    std::vector<std::string> const expected {
        "PropagateFromSource " + std::to_string(source->GetId()),
        "SetNetLevel " + std::to_string(this->netB) + " H",
        "PropagateFromNode 0",
        "ApplyInputs " + std::to_string(this->readers[0]->GetId()) + " {0:H}",
        "PropagateFromNode 2",
        "ApplyInputs " + std::to_string(this->readers[1]->GetId()) + " {0:H}",
    };
    EXPECT_EQ(observer.steps, expected);
    for (auto const& reader : this->readers)
        EXPECT_EQ(reader->ReadState(), LevelHigh);
}

TYPED_TEST(LinkNodesTest, OnlyADrivenMergesIntoA)
{
    auto source = this->simulator->AddSource();
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelLow)));
    // The source is attached to a2 while the link below names a1: what counts is whether the net
    // has a driver, not whether the named node does.
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(this->a2, source)));
    ASSERT_TRUE(Succeeded(this->simulator->LinkNodes(this->a1, this->b2)));
    EXPECT_EQ(this->Nets(), std::vector<std::int64_t>(4, this->netA));
    for (auto const& node : { this->a1, this->a2, this->b1, this->b2 })
        EXPECT_EQ(node->ReadState(), LevelLow);
}

TYPED_TEST(LinkNodesTest, BothNetsDrivenIsRefusedAndChangesNothing)
{
    auto one = this->simulator->AddSource();
    auto two = this->simulator->AddSource();
    ASSERT_TRUE(Succeeded(one->SetLevel(LevelHigh)));
    ASSERT_TRUE(Succeeded(two->SetLevel(LevelLow)));
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(this->a1, one)));
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(this->b1, two)));
    // Neither named node is the one its driver was attached to, yet the link is refused, because
    // both nets are driven. The net ids and the L on b2 must come through unchanged.
    auto const refused = this->simulator->LinkNodes(this->a2, this->b2);
    EXPECT_TRUE(FailedWith(refused, ErrorKind::NetsBothDriven));
    EXPECT_TRUE(refused.GetError().fields.empty());
    EXPECT_EQ(this->Nets(), std::vector<std::int64_t>({ this->netA, this->netA, this->netB, this->netB }));
    EXPECT_EQ(this->b2->ReadState(), LevelLow);

    // One provider driving both nets is refused too.
    auto simulator2 = TypeParam::New();
    // One source may drive two separate nets, so both attachments succeed. Linking them is still
    // refused: the rule asks whether each net has a driver, not whether the drivers differ.
    auto x = simulator2->AddNode();
    auto y = simulator2->AddNode();
    auto source = simulator2->AddSource();
    ASSERT_TRUE(Succeeded(simulator2->AttachNodeToOutput(x, source)));
    ASSERT_TRUE(Succeeded(simulator2->AttachNodeToOutput(y, source)));
    EXPECT_TRUE(FailedWith(simulator2->LinkNodes(x, y), ErrorKind::NetsBothDriven));
}

TYPED_TEST(LinkNodesTest, NoneOrUnregisteredNodesAreRefused)
{
    // Built by hand with a pointer to the simulator but not added to it. The pairs put a null and
    // this node once in each position.
    auto stranger = std::make_shared<Node>(99, this->simulator.get());
    for (auto const& [a, b] : { std::pair { std::shared_ptr<Node>(), this->a1 }, { this->a1, nullptr }, { stranger, this->a1 }, { this->b1, stranger } })
        EXPECT_TRUE(FailedWith(this->simulator->LinkNodes(a, b), ErrorKind::NodeNotRegistered));
    EXPECT_EQ(this->Nets(), std::vector<std::int64_t>({ this->netA, this->netA, this->netB, this->netB }));
}

TYPED_TEST(LinkNodesTest, LinkingWithinOneNetReappliesTheDriverOnly)
{
    // Linking a node to itself, or two nodes that already share a net, succeeds and leaves all the
    // nets alone.
    ASSERT_TRUE(Succeeded(this->simulator->LinkNodes(this->a1, this->a1)));
    ASSERT_TRUE(Succeeded(this->simulator->LinkNodes(this->a2, this->a1)));
    EXPECT_EQ(this->Nets(), std::vector<std::int64_t>({ this->netA, this->netA, this->netB, this->netB }));

    auto source = this->simulator->AddSource();
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelHigh)));
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(this->a1, source)));
    RecordingObserver observer;
    this->simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(this->simulator->LinkNodes(this->a2, this->a1)));
    this->simulator->SetPropagationObserver(nullptr);
    // The driver sets the net once more, but a node that already holds the level passes nothing
    // on, so no reader is evaluated.
    EXPECT_EQ(observer.Only("SetNetLevel"), std::vector<std::string>({ "SetNetLevel " + std::to_string(this->netA) + " H" }));
    EXPECT_TRUE(observer.Only("ApplyInputs").empty()) << "every node already holds the level";
}

TYPED_TEST(LinkNodesTest, AnUndrivenNetJoinsADriverOfSeveralNetsAndEveryNetIsSetInAttachmentOrder)
{
    // The source drives node c first, then net A.
    auto c = this->simulator->AddNode();
    auto source = this->simulator->AddSource();
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelHigh)));
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(c, source)));
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(this->a1, source)));
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelLow)));
    EXPECT_EQ(c->ReadState(), LevelLow);
    EXPECT_EQ(this->a1->ReadState(), LevelLow);

    RecordingObserver observer;
    this->simulator->SetPropagationObserver(&observer);
    // Only net A is driven, so it survives although b1 is named first. The source then sets all
    // its nets again, not just the merged one, and c's net comes first because c was attached
    // first.
    ASSERT_TRUE(Succeeded(this->simulator->LinkNodes(this->b1, this->a2)));
    this->simulator->SetPropagationObserver(nullptr);
    EXPECT_EQ(this->Nets(), std::vector<std::int64_t>(4, this->netA));
    EXPECT_EQ(observer.Only("SetNetLevel"),
        std::vector<std::string>({ "SetNetLevel " + std::to_string(NetOf(*this->simulator, *c)) + " L", "SetNetLevel " + std::to_string(this->netA) + " L" }));
    EXPECT_EQ(this->b1->ReadState(), LevelLow);
    EXPECT_EQ(this->b2->ReadState(), LevelLow);
}

template<typename E>
class PropagationTest : public ::testing::Test {
};
TYPED_TEST_SUITE(PropagationTest, Engines, EngineNames);

TYPED_TEST(PropagationTest, OneNodeFeedingBothInputsEvaluatesTheGateTwice)
{
    auto simulator = TypeParam::New();
    auto source = simulator->AddSource();
    auto node = simulator->AddNode();
    auto gate = simulator->AddXorGate();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(node, source)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(node, gate, 0)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(node, gate, 1)));
    RecordingObserver observer;
    simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelHigh)));
    simulator->SetPropagationObserver(nullptr);
    auto const id = std::to_string(gate->GetId());
    // The node feeds the gate once per attached input. Its level is in place before the first
    // evaluation, so both calls see H on both inputs and no half-updated {0:H,1:U} appears. H xor
    // H gives L.
    EXPECT_EQ(observer.Only("ApplyInputs"), std::vector<std::string>({ "ApplyInputs " + id + " {0:H,1:H}", "ApplyInputs " + id + " {0:H,1:H}" }));
    EXPECT_EQ(gate->CurrentOutput(), LevelLow);
}

TYPED_TEST(PropagationTest, NotGateLoopWithoutAKnownLevelStaysUnknown)
{
    // The loop is closed once from the output side and once from the input side. NOT of unknown is
    // unknown, which the net already holds, so nothing changes and the cascade ends by itself.
    for (bool outputFirst : { true, false }) {
        auto simulator = TypeParam::New();
        auto node = simulator->AddNode();
        auto gate = simulator->AddNotGate();
        if (outputFirst) {
            ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(node, gate)));
            ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(node, gate, 0)));
        } else {
            ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(node, gate, 0)));
            ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(node, gate)));
        }
        EXPECT_EQ(gate->CurrentOutput(), LevelUnknown);
        EXPECT_EQ(node->ReadState(), LevelUnknown);
    }
}

TYPED_TEST(PropagationTest, OscillatingNandLoopIsCutAndTheEngineStaysUsable)
{
    // Once the source is H this circuit has no stable level, so the cascade can end only by being
    // cut. The bounds are passed in for this simulator alone.
    auto simulator = TypeParam::New(CascadeBounds { 10'000, 0, 10'000, 0 });
    auto source = simulator->AddSource();
    auto in = simulator->AddNode();
    auto gate = simulator->AddNandGate();
    auto loop = simulator->AddNode();
    auto reader = simulator->AddOutputReader();
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelLow)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(in, source)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(in, gate, 0)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(loop, gate)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(loop, gate, 1)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(loop, reader, 0)));
    // With L on input 0 the NAND gives H whatever input 1 holds, so the loop settles.
    EXPECT_EQ(loop->ReadState(), LevelHigh);

    RecordingObserver observer;
    simulator->SetPropagationObserver(&observer);
    // Now the gate inverts its own output: loop H gives L, L gives H, and so on. The cut is
    // reported to the observer once and is no error for the caller, and the source keeps its new
    // level. The level left on the loop is not checked, since it depends on where the cut falls.
    EXPECT_TRUE(Succeeded(source->SetLevel(LevelHigh)));
    simulator->SetPropagationObserver(nullptr);
    EXPECT_EQ(observer.cuts, 1);
    EXPECT_EQ(source->CurrentOutput(), LevelHigh);

    // Later operations work on the levels as they stand, and cut again as they must.
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelLow)));
    // L on the source forces the NAND to H again, whatever level the cut left on the loop.
    EXPECT_EQ(gate->CurrentOutput(), LevelHigh);
    EXPECT_EQ(loop->ReadState(), LevelHigh);
    EXPECT_EQ(reader->ReadState(), LevelHigh);
    auto other = simulator->AddNode();
    EXPECT_TRUE(Succeeded(simulator->LinkNodes(other, loop)));
    EXPECT_EQ(other->ReadState(), LevelHigh);
    EXPECT_TRUE(Succeeded(source->SetLevel(LevelHigh)));
    // Taking input 1 away opens the loop. The gate is evaluated again with H and a missing input,
    // which gives unknown.
    EXPECT_TRUE(Succeeded(simulator->UnattachInputFromNode(gate, 1)));
    EXPECT_EQ(gate->CurrentOutput(), LevelUnknown);
}

TYPED_TEST(PropagationTest, ALoopBackIntoTheSameNetLeavesTheOuterLevelOnTheLaterNodes)
{
    // A scripted driver of net {n1, n2} that n1 feeds: it gives H, then L ever after.
    auto simulator = TypeParam::New();
    auto n1 = simulator->AddNode();
    auto n2 = simulator->AddNode();
    auto reader = simulator->AddOutputReader();
    // n1 is node 0 on net 1, n2 is node 2, and the reader has id 4. The link puts both nodes on
    // net 1, where n1 comes before n2.
    ASSERT_TRUE(Succeeded(simulator->LinkNodes(n1, n2)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(n2, reader, 0)));
    // The id 100 is chosen by hand and lies clear of those the simulator has given out here.
    auto driver = std::make_shared<testing::ScriptedGate>(*simulator, 100, std::vector<Level> { LevelHigh, LevelLow });
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(n1, driver, 0)));

    RecordingObserver observer;
    simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(n1, driver)));
    simulator->SetPropagationObserver(nullptr);
    // The outer call sets n1 to H, and n1 feeds the driver, which answers L. The nested call sets
    // n1 to L and feeds the driver again, which leads to a third call. There n1 already holds L
    // and is passed over, so n2 and the reader get L. The second call then finds n2 at L and does
    // nothing more.
    std::vector<std::string> const expected {
        "SetNetLevel 1 H",
        "PropagateFromNode 0",
        "ApplyInputs 100 {0:H}",
        "PropagateFromSource 100",
        "SetNetLevel 1 L",
        "PropagateFromNode 0",
        "ApplyInputs 100 {0:L}",
        "PropagateFromSource 100",
        "SetNetLevel 1 L",
        "PropagateFromNode 2",
        "ApplyInputs 4 {0:L}",
        // Back in the first call, with its own level, for the node after n1.
        "PropagateFromNode 2",
        "ApplyInputs 4 {0:H}",
    };
    EXPECT_EQ(observer.steps, expected);
    // The nodes of one net end on different levels: n1 keeps the L of the nested calls, while n2
    // was last written by the outer one.
    EXPECT_EQ(n1->ReadState(), LevelLow);
    EXPECT_EQ(n2->ReadState(), LevelHigh);
    EXPECT_EQ(reader->ReadState(), LevelHigh);
}

} // namespace
} // namespace zintorel::engine
