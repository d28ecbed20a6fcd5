/*
 * Builds a line of inverters behind one source, then changes the source and reads the levels at
 * the middle and the end.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace zintorel::engine {
namespace {

using testing::Succeeded;

// A chain far longer than a thread's stack could follow in nested calls settles, flip after flip.
TEST(LongChainTest, TwoHundredThousandNotGatesSettle)
{
    constexpr int gates = 200'000;
    auto simulator = NewSimulator();
    auto source = simulator->AddSource();
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelLow)));
    auto node = simulator->AddNode();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(node, source)));
    auto middle = node;
    // `node` is the open end of the chain. The source is already L, so each attachment carries a
    // known level one gate further, and the full-length cascades come only from the later SetLevel
    // calls.
    for (int i = 0; i < gates; ++i) {
        auto gate = simulator->AddNotGate();
        ASSERT_TRUE(simulator->AttachNodeToInput(node, gate, 0).HasValue());
        node = simulator->AddNode();
        ASSERT_TRUE(simulator->AttachNodeToOutput(node, gate).HasValue());
        // At i = 100,000 the new node lies behind 100,001 gates, an odd number, so it shows the
        // inverse of the source while the reader repeats it.
        if (i == gates / 2)
            middle = node;
    }
    auto reader = simulator->AddOutputReader();
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToInput(node, reader, 0)));
    EXPECT_EQ(reader->ReadState(), LevelLow) << "an even number of inverters";

    ASSERT_TRUE(Succeeded(source->SetLevel(LevelHigh)));
    EXPECT_EQ(reader->ReadState(), LevelHigh);
    EXPECT_EQ(middle->ReadState(), LevelLow) << "after 100,001 inverters";
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelUnknown)));
    EXPECT_EQ(reader->ReadState(), LevelUnknown);
    ASSERT_TRUE(Succeeded(source->SetLevel(LevelLow)));
    EXPECT_EQ(reader->ReadState(), LevelLow);
    EXPECT_EQ(middle->ReadState(), LevelHigh);
}

} // namespace
} // namespace zintorel::engine
