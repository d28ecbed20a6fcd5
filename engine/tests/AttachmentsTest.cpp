/*
 * Checks, for the engine types in the Engines list, how a simulator attaches nodes to inputs and
 * outputs, how it detaches them and what it refuses. AttachmentsTest starts from an empty
 * simulator, FanOutTest from one source that already drives three nets. A test builds its circuit,
 * changes an attachment or a level, then compares levels, errors and attachment lists with fixed
 * expectations. Where the order of work matters, a RecordingObserver is set just before the change
 * and taken off after it, so that building the circuit leaves no steps in the record.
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

// The engine type E makes a fresh simulator for each test, so attachments do not carry over. The
// typed tests reach these members through this->, because the fixture is a base class that depends
// on the type parameter.
template<typename E>
class AttachmentsTest : public ::testing::Test {
protected:
    // Returns a node that already carries the level, driven by a source of its own. The level is
    // set before the attachment, so attaching is what brings it to the node. The checks are EXPECT
    // and not ASSERT, since a GoogleTest ASSERT returns without a value and would not compile
    // here.
    std::shared_ptr<Node> NodeAt(Level const& level)
    {
        auto node = simulator->AddNode();
        auto source = simulator->AddSource();
        EXPECT_TRUE(Succeeded(source->SetLevel(level)));
        EXPECT_TRUE(Succeeded(simulator->AttachNodeToOutput(node, source)));
        sources.push_back(source);
        return node;
    }

    // Declared first and so destroyed last: the handles in sources are released while the
    // simulator that they point to still exists.
    std::unique_ptr<typename E::Simulator> simulator { E::New() };
    // Filled in the order of the NodeAt calls, so sources[0] drives the node of a test's first
    // call and sources[1] that of its second.
    std::vector<std::shared_ptr<Source>> sources;
};
TYPED_TEST_SUITE(AttachmentsTest, Engines, EngineNames);

TYPED_TEST(AttachmentsTest, InputIndexOutOfRangeCarriesTheIndexAndChangesNothing)
{
    auto node = this->NodeAt(LevelHigh);
    auto notGate = this->simulator->AddNotGate();
    auto andGate = this->simulator->AddAndGate();
    auto reader = this->simulator->AddOutputReader();
    struct Case {
        std::shared_ptr<InputReceiver> receiver;
        std::int64_t index;
    };
    // NOT and reader have one input and AND has two, so 1, 2 and 1 are the first indexes past the
    // end; -1 lies just below the range.
    Case const cases[] { { notGate, 1 }, { andGate, 2 }, { reader, 1 }, { notGate, -1 }, { andGate, -1 }, { reader, -1 } };
    for (auto const& c : cases) {
        // Nothing is attached, yet detaching also reports InputOutOfRange: the range is checked
        // before the input's occupancy. A valid but free index gives InputNotAttached, as
        // DetachingInputsMakesThemUnknown shows.
        for (auto const& status : { this->simulator->AttachNodeToInput(node, c.receiver, c.index), this->simulator->UnattachInputFromNode(c.receiver, c.index) }) {
            ASSERT_TRUE(FailedWith(status, ErrorKind::InputOutOfRange));
            EXPECT_EQ(status.GetError().Field(ErrorFieldName::Index), c.index);
            EXPECT_NE(status.GetError().message.find(std::to_string(c.index)), std::string::npos);
            EXPECT_NE(status.GetError().Render().find("Index:" + std::to_string(c.index)), std::string::npos);
        }
    }
    EXPECT_TRUE(this->simulator->InputAttachments().empty());
    // The node is high, so an attachment made in spite of the error would show here as a low NOT
    // output and a high reader.
    EXPECT_EQ(notGate->CurrentOutput(), LevelUnknown);
    EXPECT_EQ(reader->ReadState(), LevelUnknown);
}

TYPED_TEST(AttachmentsTest, ATakenInputIsRefusedAndKeepsItsNode)
{
    auto high = this->NodeAt(LevelHigh);
    auto low = this->NodeAt(LevelLow);
    auto reader = this->simulator->AddOutputReader();
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(high, reader, 0)));
    auto const status = this->simulator->AttachNodeToInput(low, reader, 0);
    ASSERT_TRUE(FailedWith(status, ErrorKind::InputTaken));
    EXPECT_EQ(status.GetError().Field(ErrorFieldName::Index), 0);
    EXPECT_EQ(reader->ReadState(), LevelHigh);
    EXPECT_EQ(this->simulator->InputAttachments().size(), 1u);
}

TYPED_TEST(AttachmentsTest, AttachingAnInputEvaluatesTheReceiverAtOnce)
{
    auto high = this->NodeAt(LevelHigh);
    auto low = this->NodeAt(LevelLow);

    auto notGate = this->simulator->AddNotGate();
    auto driven = this->simulator->AddNode();
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(driven, notGate)));
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(high, notGate, 0)));
    EXPECT_EQ(notGate->CurrentOutput(), LevelLow);
    EXPECT_EQ(driven->ReadState(), LevelLow);

    auto andLow = this->simulator->AddAndGate();
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(low, andLow, 0)));
    // Input 1 is still free and counts as unknown. One low input settles an AND, while high with
    // unknown stays unknown, as andHigh shows next.
    EXPECT_EQ(andLow->CurrentOutput(), LevelLow);
    auto andHigh = this->simulator->AddAndGate();
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(high, andHigh, 0)));
    EXPECT_EQ(andHigh->CurrentOutput(), LevelUnknown);

    auto xorGate = this->simulator->AddXorGate();
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(high, xorGate, 0)));
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(high, xorGate, 1)));
    EXPECT_EQ(xorGate->CurrentOutput(), LevelLow);
    // sources[0] drives both XOR inputs through one node. High with high gives low, and so does
    // low with low; if just one input followed the change, the gate would show high.
    ASSERT_TRUE(Succeeded(this->sources[0]->SetLevel(LevelLow)));
    EXPECT_EQ(xorGate->CurrentOutput(), LevelLow);
}

TYPED_TEST(AttachmentsTest, AttachingAnOutputSetsTheWholeNetInRegistryOrder)
{
    auto n1 = this->simulator->AddNode();
    auto n2 = this->simulator->AddNode();
    auto n3 = this->simulator->AddNode();
    ASSERT_TRUE(Succeeded(this->simulator->LinkNodes(n1, n2)));
    ASSERT_TRUE(Succeeded(this->simulator->LinkNodes(n3, n2)));
    auto source = this->simulator->AddSource();
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelHigh)));

    RecordingObserver observer;
    this->simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(n2, source)));
    // The observer is a local and the simulator outlives it, so the pointer is cleared before the
    // test body ends.
    this->simulator->SetPropagationObserver(nullptr);
    // The source is attached to n2, yet the node with id 0 is visited first: the order follows the
    // registry and not the distance from the attached node.
    EXPECT_EQ(observer.Only("PropagateFromNode"), std::vector<std::string>({ "PropagateFromNode 0", "PropagateFromNode 2", "PropagateFromNode 4" }));
    for (auto const& node : { n1, n2, n3 })
        EXPECT_EQ(node->ReadState(), LevelHigh);
}

TYPED_TEST(AttachmentsTest, ADrivenNetRefusesAnotherDriverAndTheSameOneAgain)
{
    auto n1 = this->simulator->AddNode();
    auto n2 = this->simulator->AddNode();
    ASSERT_TRUE(Succeeded(this->simulator->LinkNodes(n1, n2)));
    auto first = this->simulator->AddSource();
    auto second = this->simulator->AddSource();
    ASSERT_TRUE(Succeeded(first->SetLevel(LevelHigh)));
    ASSERT_TRUE(Succeeded(second->SetLevel(LevelLow)));
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(n1, first)));
    // The pairs try both nodes of the net with both sources. Even the pair that is already
    // attached, n1 with first, is refused, so attaching is not idempotent.
    for (auto const& [node, provider] : { std::pair { n2, second }, { n1, second }, { n1, first }, { n2, first } }) {
        auto const status = this->simulator->AttachNodeToOutput(node, provider);
        ASSERT_TRUE(FailedWith(status, ErrorKind::NetAlreadyDriven));
        EXPECT_TRUE(status.GetError().fields.empty());
    }
    EXPECT_EQ(n2->ReadState(), LevelHigh);
    EXPECT_EQ(this->simulator->OutputAttachments().size(), 1u);

    // This node points to the simulator but was not made by AddNode, so it is refused. A null node
    // gets the same error kind.
    auto stranger = std::make_shared<Node>(77, this->simulator.get());
    EXPECT_TRUE(FailedWith(this->simulator->AttachNodeToOutput(stranger, second), ErrorKind::NodeNotRegistered));
    EXPECT_TRUE(FailedWith(this->simulator->AttachNodeToOutput(nullptr, second), ErrorKind::NodeNotRegistered));
    EXPECT_EQ(this->simulator->OutputAttachments().size(), 1u);
}

// One source driving three unlinked nets, each node feeding an output reader.
template<typename E>
class FanOutTest : public ::testing::Test {
protected:
    // The source is high before the first attachment, so each node and its reader turn high as
    // they are connected. Index k pairs nodes[k] with readers[k] and is also the order of
    // attachment; the tests below count on both.
    void SetUp() override
    {
        source = simulator->AddSource();
        ASSERT_TRUE(Succeeded(source->SetLevel(LevelHigh)));
        for (int k = 0; k < 3; ++k) {
            auto node = simulator->AddNode();
            auto reader = simulator->AddOutputReader();
            ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(node, source)));
            ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(node, reader, 0)));
            nodes.push_back(node);
            readers.push_back(reader);
        }
    }

    std::vector<Level> ReaderLevels() const
    {
        std::vector<Level> levels;
        for (auto const& reader : readers)
            levels.push_back(reader->ReadState());
        return levels;
    }

    std::unique_ptr<typename E::Simulator> simulator { E::New() };
    std::shared_ptr<Source> source;
    std::vector<std::shared_ptr<Node>> nodes;
    std::vector<std::shared_ptr<OutputReader>> readers;
};
TYPED_TEST_SUITE(FanOutTest, Engines, EngineNames);

TYPED_TEST(FanOutTest, EveryNetFollowsTheProviderInAttachmentOrder)
{
    EXPECT_EQ(this->ReaderLevels(), std::vector<Level>(3, LevelHigh));
    RecordingObserver observer;
    this->simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(this->source->SetLevel(LevelLow)));
    this->simulator->SetPropagationObserver(nullptr);
    EXPECT_EQ(this->ReaderLevels(), std::vector<Level>(3, LevelLow));
    // Each net's cascade runs whole before the next net is set.
    std::vector<std::string> expected { "PropagateFromSource 0" };
    // Each net adds three steps, so the record holds ten entries with the source's own at the
    // front. {0:L} shows the reader's input 0 as low.
    for (std::size_t k = 0; k < 3; ++k) {
        auto const node = std::to_string(this->nodes[k]->GetId());
        expected.push_back("SetNetLevel " + std::to_string(NetOf(*this->simulator, *this->nodes[k])) + " L");
        expected.push_back("PropagateFromNode " + node);
        expected.push_back("ApplyInputs " + std::to_string(this->readers[k]->GetId()) + " {0:L}");
    }
    EXPECT_EQ(observer.steps, expected);
}

TYPED_TEST(FanOutTest, AGateDrivesEveryNetAndEachCascadeEndsBeforeTheNextStarts)
{
    // this->source -> in -> NOT -> (x -> NOT -> y -> reader) and (z -> reader).
    auto in = this->simulator->AddNode();
    // A source of its own drives this circuit, so the fixture's three nets add no steps to the
    // record.
    auto other = this->simulator->AddSource();
    ASSERT_TRUE(Succeeded(other->SetLevel(LevelLow)));
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(in, other)));
    auto gate = this->simulator->AddNotGate();
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(in, gate, 0)));
    auto x = this->simulator->AddNode();
    auto z = this->simulator->AddNode();
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(x, gate)));
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(z, gate)));
    auto second = this->simulator->AddNotGate();
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(x, second, 0)));
    auto y = this->simulator->AddNode();
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(y, second)));
    auto atY = this->simulator->AddOutputReader();
    auto atZ = this->simulator->AddOutputReader();
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(y, atY, 0)));
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(z, atZ, 0)));
    // With in low, gate gives high to x and z; second turns x's high into low for y. Raising other
    // inverts all of these.
    EXPECT_EQ(atY->ReadState(), LevelLow);
    EXPECT_EQ(atZ->ReadState(), LevelHigh);

    RecordingObserver observer;
    this->simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(other->SetLevel(LevelHigh)));
    this->simulator->SetPropagationObserver(nullptr);
    auto const id = [](auto const& element) { return std::to_string(element->GetId()); };
    auto const net = [&](auto const& node) { return std::to_string(NetOf(*this->simulator, *node)); };
    // x was attached to gate before z, so the whole branch through second, y and atY is finished
    // before z is set. Until then z still carries its old high level.
    std::vector<std::string> const expected {
        "PropagateFromSource " + id(other),
        "SetNetLevel " + net(in) + " H",
        "PropagateFromNode " + id(in),
        "ApplyInputs " + id(gate) + " {0:H}",
        "PropagateFromSource " + id(gate),
        "SetNetLevel " + net(x) + " L",
        "PropagateFromNode " + id(x),
        "ApplyInputs " + id(second) + " {0:L}",
        "PropagateFromSource " + id(second),
        "SetNetLevel " + net(y) + " H",
        "PropagateFromNode " + id(y),
        "ApplyInputs " + id(atY) + " {0:H}",
        "SetNetLevel " + net(z) + " L",
        "PropagateFromNode " + id(z),
        "ApplyInputs " + id(atZ) + " {0:L}",
    };
    EXPECT_EQ(observer.steps, expected);
}

TYPED_TEST(FanOutTest, DetachingByNodeRemovesThatAttachmentOnly)
{
    ASSERT_TRUE(Succeeded(this->simulator->UnattachOutputFromNode(this->source, this->nodes[1])));
    EXPECT_EQ(this->ReaderLevels(), std::vector<Level>({ LevelHigh, LevelUnknown, LevelHigh }));
    // The last attachment took the freed place.
    auto const attachments = this->simulator->OutputAttachments();
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(attachments[0].attachedNode, this->nodes[0]);
    EXPECT_EQ(attachments[1].attachedNode, this->nodes[2]);
    ASSERT_TRUE(Succeeded(this->source->SetLevel(LevelLow)));
    EXPECT_EQ(this->ReaderLevels(), std::vector<Level>({ LevelLow, LevelUnknown, LevelLow }));

    // A node that the provider does not drive, and one that it no longer drives, are refused.
    auto const stranger = this->simulator->AddNode();
    for (auto const& node : { this->nodes[1], stranger }) {
        auto const status = this->simulator->UnattachOutputFromNode(this->source, node);
        EXPECT_TRUE(FailedWith(status, ErrorKind::OutputNotAttached));
        EXPECT_TRUE(status.GetError().fields.empty());
    }
    auto const unattached = this->simulator->AddSource();
    // nodes[0] is driven, but by this->source; the pair of provider and node has to match, not
    // just the node.
    EXPECT_TRUE(FailedWith(this->simulator->UnattachOutputFromNode(unattached, this->nodes[0]), ErrorKind::OutputNotAttached));
    EXPECT_EQ(this->simulator->OutputAttachments().size(), 2u);
}

TYPED_TEST(FanOutTest, DetachingWithoutANodeTakesTheFirstAttachmentEachTime)
{
    // With no node given, the first entry goes and the last one fills its place: 0, 1, 2 becomes
    // 2, 1, then 1, then nothing. So the nets go unknown in the order 0, 2, 1.
    ASSERT_TRUE(Succeeded(this->simulator->UnattachOutputFromNode(this->source)));
    EXPECT_EQ(this->ReaderLevels(), std::vector<Level>({ LevelUnknown, LevelHigh, LevelHigh }));
    // this->nodes[2] moved to the front.
    ASSERT_TRUE(Succeeded(this->simulator->UnattachOutputFromNode(this->source)));
    EXPECT_EQ(this->ReaderLevels(), std::vector<Level>({ LevelUnknown, LevelHigh, LevelUnknown }));
    ASSERT_TRUE(Succeeded(this->simulator->UnattachOutputFromNode(this->source)));
    auto const fourth = this->simulator->UnattachOutputFromNode(this->source);
    EXPECT_TRUE(FailedWith(fourth, ErrorKind::OutputNotAttached));
    EXPECT_TRUE(fourth.GetError().fields.empty());
    EXPECT_EQ(this->ReaderLevels(), std::vector<Level>(3, LevelUnknown));
}

TYPED_TEST(AttachmentsTest, DetachingInputsMakesThemUnknown)
{
    auto low = this->NodeAt(LevelLow);
    auto high = this->NodeAt(LevelHigh);
    auto orGate = this->simulator->AddOrGate();
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(low, orGate, 0)));
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(high, orGate, 1)));
    EXPECT_EQ(orGate->CurrentOutput(), LevelHigh);
    ASSERT_TRUE(Succeeded(this->simulator->UnattachInputFromNode(orGate, 1)));
    // Low OR unknown stays unknown, because the free input could still be high; with high on input
    // 1 the other input did not matter.
    EXPECT_EQ(orGate->CurrentOutput(), LevelUnknown);
    EXPECT_EQ(high->ReadState(), LevelHigh) << "the node keeps its level";

    auto reader = this->simulator->AddOutputReader();
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(high, reader, 0)));
    ASSERT_TRUE(Succeeded(this->simulator->UnattachInputFromNode(reader, 0)));
    EXPECT_EQ(reader->ReadState(), LevelUnknown);

    // Index 0 exists on a reader but is free now, which gives InputNotAttached; index 2 on a
    // two-input AND gives InputOutOfRange. Both errors carry the index.
    auto const notAttached = this->simulator->UnattachInputFromNode(reader, 0);
    ASSERT_TRUE(FailedWith(notAttached, ErrorKind::InputNotAttached));
    EXPECT_EQ(notAttached.GetError().Field(ErrorFieldName::Index), 0);
    auto const andGate = this->simulator->AddAndGate();
    auto const outOfRange = this->simulator->UnattachInputFromNode(andGate, 2);
    ASSERT_TRUE(FailedWith(outOfRange, ErrorKind::InputOutOfRange));
    EXPECT_EQ(outOfRange.GetError().Field(ErrorFieldName::Index), 2);

    // Attached again, the receiver is evaluated with the node's current level.
    ASSERT_TRUE(Succeeded(this->sources[1]->SetLevel(LevelLow)));
    // The node high went low while input 1 was free, so the gate did not hear of it. Input 0 has
    // stayed attached to low, and low OR low gives low.
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(high, orGate, 1)));
    EXPECT_EQ(orGate->CurrentOutput(), LevelLow);
}

TYPED_TEST(AttachmentsTest, RemovalMovesTheLastAttachmentIntoTheFreedPlace)
{
    auto node = this->NodeAt(LevelHigh);
    auto a = this->simulator->AddOutputReader();
    auto b = this->simulator->AddOutputReader();
    auto c = this->simulator->AddOutputReader();
    for (auto const& reader : { a, b, c })
        ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(node, reader, 0)));
    // Removal does not shift the list: a, b, c becomes c, b, where an ordinary erase would leave
    // b, c. Code that keeps positions from InputAttachments must read them again after a removal.
    ASSERT_TRUE(Succeeded(this->simulator->UnattachInputFromNode(a, 0)));
    auto const attachments = this->simulator->InputAttachments();
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(attachments[0].receiver, c);
    EXPECT_EQ(attachments[1].receiver, b);

    // Propagation now visits c before b.
    RecordingObserver observer;
    this->simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(this->sources[0]->SetLevel(LevelLow)));
    this->simulator->SetPropagationObserver(nullptr);
    EXPECT_EQ(observer.Only("ApplyInputs"),
        std::vector<std::string>({ "ApplyInputs " + std::to_string(c->GetId()) + " {0:L}", "ApplyInputs " + std::to_string(b->GetId()) + " {0:L}" }));
}

TYPED_TEST(AttachmentsTest, DetachingAnOutputResetsOnlyItsOwnNode)
{
    auto a = this->simulator->AddNode();
    auto b = this->simulator->AddNode();
    ASSERT_TRUE(Succeeded(this->simulator->LinkNodes(a, b)));
    auto source = this->simulator->AddSource();
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelHigh)));
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(a, source)));
    auto gate = this->simulator->AddNotGate();
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToInput(b, gate, 0)));
    EXPECT_EQ(gate->CurrentOutput(), LevelLow);

    RecordingObserver observer;
    this->simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(this->simulator->UnattachOutputFromNode(source)));
    this->simulator->SetPropagationObserver(nullptr);
    // One step in all: only a is reset, and the missing SetNetLevel shows that the net as a whole
    // is not touched. b is linked to a but keeps high, so the NOT gate that reads b stays low.
    EXPECT_EQ(observer.steps, std::vector<std::string>({ "PropagateFromNode 0" }));
    EXPECT_EQ(a->ReadState(), LevelUnknown);
    EXPECT_EQ(b->ReadState(), LevelHigh);
    EXPECT_EQ(gate->CurrentOutput(), LevelLow);

    // A node that is already unknown propagates nothing.
    auto idle = this->simulator->AddNode();
    // This source never gets a level, so attaching it leaves idle unknown and detaching has
    // nothing to change.
    auto other = this->simulator->AddSource();
    ASSERT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(idle, other)));
    observer.steps.clear();
    this->simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(this->simulator->UnattachOutputFromNode(other)));
    this->simulator->SetPropagationObserver(nullptr);
    EXPECT_TRUE(observer.steps.empty());
    EXPECT_TRUE(Succeeded(this->simulator->AttachNodeToOutput(idle, source)));
}

} // namespace
} // namespace zintorel::engine
