#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace zintorel::engine {
namespace {

using testing::FailedWith;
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

TEST_F(AttachmentsTest, ASourceOnTwoNetsUpdatesOnlyItsFirstOne)
{
    auto a = simulator->AddNode();
    auto b = simulator->AddNode();
    auto source = simulator->AddSource();
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelHigh)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(a, source)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(b, source)));
    EXPECT_EQ(a->ReadState(), LevelHigh);
    EXPECT_EQ(b->ReadState(), LevelHigh);
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelLow)));
    EXPECT_EQ(a->ReadState(), LevelLow);
    EXPECT_EQ(b->ReadState(), LevelHigh);

    // Detaching takes the first attachment, then the second, then fails.
    ASSERT_TRUE(Succeeded(simulator->UnattachOutputFromNode(source)));
    EXPECT_EQ(a->ReadState(), LevelUnknown);
    EXPECT_EQ(b->ReadState(), LevelHigh);
    ASSERT_TRUE(Succeeded(simulator->UnattachOutputFromNode(source)));
    EXPECT_EQ(b->ReadState(), LevelUnknown);
    auto const third = simulator->UnattachOutputFromNode(source);
    EXPECT_TRUE(FailedWith(third, ErrorKind::OutputNotAttached));
    EXPECT_TRUE(third.GetError().fields.empty());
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
