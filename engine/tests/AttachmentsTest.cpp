#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace zintorel::engine {
namespace {

using testing::FailedWith;
using testing::NetOf;
using testing::RecordingObserver;
using testing::Succeeded;

class AttachmentsTest : public ::testing::Test {
protected:
    std::shared_ptr<Node> NodeAt(Level const& level)
    {
        auto node = simulator->AddNode();
        auto source = simulator->AddSource();
        EXPECT_TRUE(Succeeded(source->SetLevel(level)));
        EXPECT_TRUE(Succeeded(simulator->AttachNodeToOutput(node, source)));
        sources.push_back(source);
        return node;
    }

    std::unique_ptr<Simulator> simulator { NewSimulator() };
    std::vector<std::shared_ptr<Source>> sources;
};

TEST_F(AttachmentsTest, InputIndexOutOfRangeCarriesTheIndexAndChangesNothing)
{
    auto node = NodeAt(LevelHigh);
    auto notGate = simulator->AddNotGate();
    auto andGate = simulator->AddAndGate();
    auto reader = simulator->AddOutputReader();
    struct Case {
        std::shared_ptr<InputReceiver> receiver;
        std::int64_t index;
    };
    Case const cases[] { { notGate, 1 }, { andGate, 2 }, { reader, 1 }, { notGate, -1 }, { andGate, -1 }, { reader, -1 } };
    for (auto const& c : cases) {
        for (auto const& status : { simulator->AttachNodeToInput(node, c.receiver, c.index), simulator->UnattachInputFromNode(c.receiver, c.index) }) {
            ASSERT_TRUE(FailedWith(status, ErrorKind::InputOutOfRange));
            EXPECT_EQ(status.GetError().Field(ErrorFieldName::Index), c.index);
            EXPECT_NE(status.GetError().message.find(std::to_string(c.index)), std::string::npos);
            EXPECT_NE(status.GetError().Render().find("Index:" + std::to_string(c.index)), std::string::npos);
        }
    }
    EXPECT_TRUE(simulator->InputAttachments().empty());
    EXPECT_EQ(notGate->CurrentOutput(), LevelUnknown);
    EXPECT_EQ(reader->ReadState(), LevelUnknown);
}

TEST_F(AttachmentsTest, ATakenInputIsRefusedAndKeepsItsNode)
{
    auto high = NodeAt(LevelHigh);
    auto low = NodeAt(LevelLow);
    auto reader = simulator->AddOutputReader();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(high, reader, 0)));
    auto const status = simulator->AttachNodeToInput(low, reader, 0);
    ASSERT_TRUE(FailedWith(status, ErrorKind::InputTaken));
    EXPECT_EQ(status.GetError().Field(ErrorFieldName::Index), 0);
    EXPECT_EQ(reader->ReadState(), LevelHigh);
    EXPECT_EQ(simulator->InputAttachments().size(), 1u);
}

TEST_F(AttachmentsTest, AttachingAnInputEvaluatesTheReceiverAtOnce)
{
    auto high = NodeAt(LevelHigh);
    auto low = NodeAt(LevelLow);

    auto notGate = simulator->AddNotGate();
    auto driven = simulator->AddNode();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(driven, notGate)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(high, notGate, 0)));
    EXPECT_EQ(notGate->CurrentOutput(), LevelLow);
    EXPECT_EQ(driven->ReadState(), LevelLow);

    auto andLow = simulator->AddAndGate();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(low, andLow, 0)));
    EXPECT_EQ(andLow->CurrentOutput(), LevelLow);
    auto andHigh = simulator->AddAndGate();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(high, andHigh, 0)));
    EXPECT_EQ(andHigh->CurrentOutput(), LevelUnknown);

    auto xorGate = simulator->AddXorGate();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(high, xorGate, 0)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(high, xorGate, 1)));
    EXPECT_EQ(xorGate->CurrentOutput(), LevelLow);
    ASSERT_TRUE(Succeeded(sources[0]->SetLevel(LevelLow)));
    EXPECT_EQ(xorGate->CurrentOutput(), LevelLow);
}

TEST_F(AttachmentsTest, AttachingAnOutputSetsTheWholeNetInRegistryOrder)
{
    auto n1 = simulator->AddNode();
    auto n2 = simulator->AddNode();
    auto n3 = simulator->AddNode();
    ASSERT_TRUE(Succeeded(simulator->LinkNodes(n1, n2)));
    ASSERT_TRUE(Succeeded(simulator->LinkNodes(n3, n2)));
    auto source = simulator->AddSource();
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelHigh)));

    RecordingObserver observer;
    simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(n2, source)));
    simulator->SetPropagationObserver(nullptr);
    EXPECT_EQ(observer.Only("PropagateFromNode"), std::vector<std::string>({ "PropagateFromNode 0", "PropagateFromNode 2", "PropagateFromNode 4" }));
    for (auto const& node : { n1, n2, n3 })
        EXPECT_EQ(node->ReadState(), LevelHigh);
}

TEST_F(AttachmentsTest, ADrivenNetRefusesAnotherDriverAndTheSameOneAgain)
{
    auto n1 = simulator->AddNode();
    auto n2 = simulator->AddNode();
    ASSERT_TRUE(Succeeded(simulator->LinkNodes(n1, n2)));
    auto first = simulator->AddSource();
    auto second = simulator->AddSource();
    ASSERT_TRUE(Succeeded(first->SetLevel(LevelHigh)));
    ASSERT_TRUE(Succeeded(second->SetLevel(LevelLow)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(n1, first)));
    for (auto const& [node, provider] : { std::pair { n2, second }, { n1, second }, { n1, first }, { n2, first } }) {
        auto const status = simulator->AttachNodeToOutput(node, provider);
        ASSERT_TRUE(FailedWith(status, ErrorKind::NetAlreadyDriven));
        EXPECT_TRUE(status.GetError().fields.empty());
    }
    EXPECT_EQ(n2->ReadState(), LevelHigh);
    EXPECT_EQ(simulator->OutputAttachments().size(), 1u);

    auto stranger = std::make_shared<Node>(77, simulator.get());
    EXPECT_TRUE(FailedWith(simulator->AttachNodeToOutput(stranger, second), ErrorKind::NodeNotRegistered));
    EXPECT_TRUE(FailedWith(simulator->AttachNodeToOutput(nullptr, second), ErrorKind::NodeNotRegistered));
    EXPECT_EQ(simulator->OutputAttachments().size(), 1u);
}

// One source driving three unlinked nets, each node feeding an output reader.
class FanOutTest : public ::testing::Test {
protected:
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

    std::unique_ptr<Simulator> simulator { NewSimulator() };
    std::shared_ptr<Source> source;
    std::vector<std::shared_ptr<Node>> nodes;
    std::vector<std::shared_ptr<OutputReader>> readers;
};

TEST_F(FanOutTest, EveryNetFollowsTheProviderInAttachmentOrder)
{
    EXPECT_EQ(ReaderLevels(), std::vector<Level>(3, LevelHigh));
    RecordingObserver observer;
    simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelLow)));
    simulator->SetPropagationObserver(nullptr);
    EXPECT_EQ(ReaderLevels(), std::vector<Level>(3, LevelLow));
    // Each net's cascade runs whole before the next net is set.
    std::vector<std::string> expected { "PropagateFromSource 0" };
    for (std::size_t k = 0; k < 3; ++k) {
        auto const node = std::to_string(nodes[k]->GetId());
        expected.push_back("SetNetLevel " + std::to_string(NetOf(*simulator, *nodes[k])) + " L");
        expected.push_back("PropagateFromNode " + node);
        expected.push_back("ApplyInputs " + std::to_string(readers[k]->GetId()) + " {0:L}");
    }
    EXPECT_EQ(observer.steps, expected);
}

TEST_F(FanOutTest, AGateDrivesEveryNetAndEachCascadeEndsBeforeTheNextStarts)
{
    // source -> in -> NOT -> (x -> NOT -> y -> reader) and (z -> reader).
    auto in = simulator->AddNode();
    auto other = simulator->AddSource();
    ASSERT_TRUE(Succeeded(other->SetLevel(LevelLow)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(in, other)));
    auto gate = simulator->AddNotGate();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(in, gate, 0)));
    auto x = simulator->AddNode();
    auto z = simulator->AddNode();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(x, gate)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(z, gate)));
    auto second = simulator->AddNotGate();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(x, second, 0)));
    auto y = simulator->AddNode();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(y, second)));
    auto atY = simulator->AddOutputReader();
    auto atZ = simulator->AddOutputReader();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(y, atY, 0)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(z, atZ, 0)));
    EXPECT_EQ(atY->ReadState(), LevelLow);
    EXPECT_EQ(atZ->ReadState(), LevelHigh);

    RecordingObserver observer;
    simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(other->SetLevel(LevelHigh)));
    simulator->SetPropagationObserver(nullptr);
    auto const id = [](auto const& element) { return std::to_string(element->GetId()); };
    auto const net = [&](auto const& node) { return std::to_string(NetOf(*simulator, *node)); };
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

TEST_F(FanOutTest, DetachingByNodeRemovesThatAttachmentOnly)
{
    ASSERT_TRUE(Succeeded(simulator->UnattachOutputFromNode(source, nodes[1])));
    EXPECT_EQ(ReaderLevels(), std::vector<Level>({ LevelHigh, LevelUnknown, LevelHigh }));
    // The last attachment took the freed place.
    auto const attachments = simulator->OutputAttachments();
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(attachments[0].attachedNode, nodes[0]);
    EXPECT_EQ(attachments[1].attachedNode, nodes[2]);
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelLow)));
    EXPECT_EQ(ReaderLevels(), std::vector<Level>({ LevelLow, LevelUnknown, LevelLow }));

    // A node that the provider does not drive, and one that it no longer drives, are refused.
    auto const stranger = simulator->AddNode();
    for (auto const& node : { nodes[1], stranger }) {
        auto const status = simulator->UnattachOutputFromNode(source, node);
        EXPECT_TRUE(FailedWith(status, ErrorKind::OutputNotAttached));
        EXPECT_TRUE(status.GetError().fields.empty());
    }
    auto const unattached = simulator->AddSource();
    EXPECT_TRUE(FailedWith(simulator->UnattachOutputFromNode(unattached, nodes[0]), ErrorKind::OutputNotAttached));
    EXPECT_EQ(simulator->OutputAttachments().size(), 2u);
}

TEST_F(FanOutTest, DetachingWithoutANodeTakesTheFirstAttachmentEachTime)
{
    ASSERT_TRUE(Succeeded(simulator->UnattachOutputFromNode(source)));
    EXPECT_EQ(ReaderLevels(), std::vector<Level>({ LevelUnknown, LevelHigh, LevelHigh }));
    // nodes[2] moved to the front.
    ASSERT_TRUE(Succeeded(simulator->UnattachOutputFromNode(source)));
    EXPECT_EQ(ReaderLevels(), std::vector<Level>({ LevelUnknown, LevelHigh, LevelUnknown }));
    ASSERT_TRUE(Succeeded(simulator->UnattachOutputFromNode(source)));
    auto const fourth = simulator->UnattachOutputFromNode(source);
    EXPECT_TRUE(FailedWith(fourth, ErrorKind::OutputNotAttached));
    EXPECT_TRUE(fourth.GetError().fields.empty());
    EXPECT_EQ(ReaderLevels(), std::vector<Level>(3, LevelUnknown));
}

TEST_F(AttachmentsTest, DetachingInputsMakesThemUnknown)
{
    auto low = NodeAt(LevelLow);
    auto high = NodeAt(LevelHigh);
    auto orGate = simulator->AddOrGate();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(low, orGate, 0)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(high, orGate, 1)));
    EXPECT_EQ(orGate->CurrentOutput(), LevelHigh);
    ASSERT_TRUE(Succeeded(simulator->UnattachInputFromNode(orGate, 1)));
    EXPECT_EQ(orGate->CurrentOutput(), LevelUnknown);
    EXPECT_EQ(high->ReadState(), LevelHigh) << "the node keeps its level";

    auto reader = simulator->AddOutputReader();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(high, reader, 0)));
    ASSERT_TRUE(Succeeded(simulator->UnattachInputFromNode(reader, 0)));
    EXPECT_EQ(reader->ReadState(), LevelUnknown);

    auto const notAttached = simulator->UnattachInputFromNode(reader, 0);
    ASSERT_TRUE(FailedWith(notAttached, ErrorKind::InputNotAttached));
    EXPECT_EQ(notAttached.GetError().Field(ErrorFieldName::Index), 0);
    auto const andGate = simulator->AddAndGate();
    auto const outOfRange = simulator->UnattachInputFromNode(andGate, 2);
    ASSERT_TRUE(FailedWith(outOfRange, ErrorKind::InputOutOfRange));
    EXPECT_EQ(outOfRange.GetError().Field(ErrorFieldName::Index), 2);

    // Attached again, the receiver is evaluated with the node's current level.
    ASSERT_TRUE(Succeeded(sources[1]->SetLevel(LevelLow)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(high, orGate, 1)));
    EXPECT_EQ(orGate->CurrentOutput(), LevelLow);
}

TEST_F(AttachmentsTest, RemovalMovesTheLastAttachmentIntoTheFreedPlace)
{
    auto node = NodeAt(LevelHigh);
    auto a = simulator->AddOutputReader();
    auto b = simulator->AddOutputReader();
    auto c = simulator->AddOutputReader();
    for (auto const& reader : { a, b, c })
        ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(node, reader, 0)));
    ASSERT_TRUE(Succeeded(simulator->UnattachInputFromNode(a, 0)));
    auto const attachments = simulator->InputAttachments();
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(attachments[0].receiver, c);
    EXPECT_EQ(attachments[1].receiver, b);

    // Propagation now visits c before b.
    RecordingObserver observer;
    simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(sources[0]->SetLevel(LevelLow)));
    simulator->SetPropagationObserver(nullptr);
    EXPECT_EQ(observer.Only("ApplyInputs"),
        std::vector<std::string>({ "ApplyInputs " + std::to_string(c->GetId()) + " {0:L}", "ApplyInputs " + std::to_string(b->GetId()) + " {0:L}" }));
}

TEST_F(AttachmentsTest, DetachingAnOutputResetsOnlyItsOwnNode)
{
    auto a = simulator->AddNode();
    auto b = simulator->AddNode();
    ASSERT_TRUE(Succeeded(simulator->LinkNodes(a, b)));
    auto source = simulator->AddSource();
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelHigh)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(a, source)));
    auto gate = simulator->AddNotGate();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(b, gate, 0)));
    EXPECT_EQ(gate->CurrentOutput(), LevelLow);

    RecordingObserver observer;
    simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(simulator->UnattachOutputFromNode(source)));
    simulator->SetPropagationObserver(nullptr);
    EXPECT_EQ(observer.steps, std::vector<std::string>({ "PropagateFromNode 0" }));
    EXPECT_EQ(a->ReadState(), LevelUnknown);
    EXPECT_EQ(b->ReadState(), LevelHigh);
    EXPECT_EQ(gate->CurrentOutput(), LevelLow);

    // A node that is already unknown propagates nothing.
    auto idle = simulator->AddNode();
    auto other = simulator->AddSource();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(idle, other)));
    observer.steps.clear();
    simulator->SetPropagationObserver(&observer);
    ASSERT_TRUE(Succeeded(simulator->UnattachOutputFromNode(other)));
    simulator->SetPropagationObserver(nullptr);
    EXPECT_TRUE(observer.steps.empty());
    EXPECT_TRUE(Succeeded(simulator->AttachNodeToOutput(idle, source)));
}

} // namespace
} // namespace zintorel::engine
