/*
 * Runs six threads against one simulator and checks that each sees correct levels in its own
 * circuit while all of them change a shared net. A worker records trouble in its own flag and then
 * in an atomic counter; the assertions run on the main thread, before the start and after the
 * join.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace zintorel::engine {
namespace {

using testing::Succeeded;

// Threads that create, link, attach, set and read at once, as the back end's page calls, polling and
// pulse threads do. Each thread builds and checks a circuit of its own; all of them also read and flip
// one shared source whose net they all feed from.
TEST(ConcurrencyTest, ThreadsCreateLinkSetAndReadAtOnce)
{
    auto simulator = NewSimulator();
    auto shared = simulator->AddSource();
    auto sharedNode = simulator->AddNode();
    // A known level is set before the threads start, so the shared net cannot be read as unknown.
    ASSERT_TRUE(Succeeded(shared->SetLevel(LevelLow)));
    ASSERT_TRUE(Succeeded(simulator->AttachNodeToOutput(sharedNode, shared)));

    constexpr int threads = 6;
    constexpr int rounds = 60;
    std::atomic<int> failures { 0 };
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            auto source = simulator->AddSource();
            auto in = simulator->AddNode();
            auto tail = simulator->AddNode();
            auto gate = simulator->AddNotGate();
            auto out = simulator->AddNode();
            auto reader = simulator->AddOutputReader();
            auto sharedReader = simulator->AddOutputReader();
            bool ok = simulator->AttachNodeToOutput(in, source).HasValue() && simulator->LinkNodes(in, tail).HasValue()
                && simulator->AttachNodeToInput(tail, gate, 0).HasValue() && simulator->AttachNodeToOutput(out, gate).HasValue()
                && simulator->AttachNodeToInput(out, reader, 0).HasValue() && simulator->AttachNodeToInput(sharedNode, sharedReader, 0).HasValue();
            for (int round = 0; round < rounds && ok; ++round) {
                auto const level = round % 2 == 0 ? LevelHigh : LevelLow;
                ok = source->SetLevel(level).HasValue();
                // The reader lies behind one NOT gate: a high source must read as low as soon as
                // SetLevel returns.
                ok = ok && reader->ReadState() == (round % 2 == 0 ? LevelLow : LevelHigh);
                ok = ok && simulator->RetrieveSource(source->GetId()) == source && simulator->RetrieveNode(out->GetId()) == out;
                (void)shared->SetLevel(t % 2 == 0 ? LevelHigh : LevelLow);
                // Another thread may flip the source between the set and this read, so either
                // level is right here.
                auto const seen = sharedReader->ReadState();
                ok = ok && (seen == LevelHigh || seen == LevelLow);
                ok = ok && !tail->ReadState().Text().empty() && !shared->CurrentOutput().Text().empty();
                auto extra = simulator->AddNode();
                // Joining the driven net must give the new node the net's level at once.
                ok = ok && simulator->LinkNodes(extra, tail).HasValue() && extra->ReadState() == level;
            }
            if (!ok)
                ++failures;
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(failures.load(), 0);
    // No thread sets the source any more, so its level and the net's must agree.
    EXPECT_EQ(sharedNode->ReadState(), shared->CurrentOutput());
}

} // namespace
} // namespace zintorel::engine
