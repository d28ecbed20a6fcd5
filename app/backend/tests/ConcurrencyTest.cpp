/*
 * Drives one backend from eight threads that each build, wire, read and partly detach small
 * circuits of their own through the page's JSON calls. The threads share one clocked source, its
 * node and board 0, so their calls meet on common state. The levels read back are not checked,
 * since the interleaving decides them; once the threads have joined, the test checks that the ids
 * are distinct and that the board was polled.
 */
#include "BackendCalls.h"
#include "RecordingSocket.h"

#include <gmock/gmock.h>

#include <fmt/format.h>

#include <set>

namespace zintorel::app {
namespace {

using testing::Call;
using testing::CallForId;

// Page calls from several threads at once, while the polling thread serves a board and pulse threads tick:
// every call completes, ids stay unique, and the ThreadSanitizer build sees no race.
TEST(Concurrency, ManyPageCallsAtOnceBesideThePollingAndPulseThreads)
{
    auto backend = NewBackend();
    auto board = std::make_shared<testing::RecordingSocket>();
    backend->deviceRegistry->AddConnection(board);
    ASSERT_TRUE(backend->deviceRegistry->SetConnectionPinReading(0, 13, "HIGH").HasValue());
    ASSERT_TRUE(backend->deviceRegistry->SetConnectionMetadata(0, "Name", "Placa").HasValue());

    auto const pulse = CallForId(*backend, "CreateSource");
    auto const pulseNode = CallForId(*backend, "CreateNode");
    EXPECT_EQ(Call(*backend, "AttachNodeToOutput", fmt::format("[{}, {}]", pulseNode, pulse)), "null");
    EXPECT_EQ(Call(*backend, "AssociateClockSource", fmt::format("[{}, 200]", pulse)), "null");

    // Each round creates five elements, so the run must end with 8 * 150 * 5 = 6000 distinct ids.
    constexpr int threadCount = 8;
    constexpr int rounds = 150;
    // One list per thread, sized before the first thread starts: the outer vector does not grow
    // while threads hold references into it, so they need no lock.
    std::vector<std::vector<std::int64_t>> created(threadCount);
    ::testing::internal::CaptureStdout();
    {
        std::vector<std::jthread> threads;
        threads.reserve(threadCount);
        for (int t = 0; t < threadCount; ++t) {
            // t is copied because the loop goes on changing it; the rest is captured by reference
            // and outlives the threads, which join when the jthread vector leaves its block.
            threads.emplace_back([&, t] {
                auto& mine = created[static_cast<std::size_t>(t)];
                for (int round = 0; round < rounds; ++round) {
                    auto const source = CallForId(*backend, "CreateSource");
                    auto const node = CallForId(*backend, "CreateNode");
                    auto const gate = CallForId(*backend, "CreateGate", R"(["XOR"])");
                    auto const out = CallForId(*backend, "CreateNode");
                    auto const output = CallForId(*backend, "CreateOutput");
                    mine.insert(mine.end(), { source, node, gate, out, output });
                    Call(*backend, "AttachNodeToOutput", fmt::format("[{}, {}]", node, source));
                    Call(*backend, "AttachNodeToInput", fmt::format("[{}, {}, 0]", node, gate));
                    Call(*backend, "AttachNodeToInput", fmt::format("[{}, {}, 1]", pulseNode, gate));
                    Call(*backend, "AttachNodeToOutput", fmt::format("[{}, {}]", out, gate));
                    Call(*backend, "AttachNodeToInput", fmt::format("[{}, {}, 0]", out, output));
                    Call(*backend, "LinkNodes", fmt::format("[{}, {}]", out, pulseNode)); // both driven: refused
                    Call(*backend, "SetSourceState", fmt::format(R"([{}, "{}"])", source, round % 2 == 0 ? "HIGH" : "LOW"));
                    Call(*backend, "ReadNodeState", fmt::format("[{}]", out));
                    Call(*backend, "ReadOutputState", fmt::format("[{}]", output));
                    Call(*backend, "ReadSourceState", fmt::format("[{}]", pulse));
                    // Rounds 0, 10 and so on up to 140, 15 per thread: link to board 0, then
                    // detach this round's gate again.
                    if (round % 10 == 0) {
                        Call(*backend, "AssociateExternalSource", fmt::format("[{}, 0, 13]", source));
                        Call(*backend, "AssociateExternalOutput", fmt::format("[{}, 0, {}]", output, t));
                        Call(*backend, "ListConnectedDevices");
                        Call(*backend, "UnattachInputFromNode", fmt::format("[{}, 1]", gate));
                        Call(*backend, "UnattachOutputFromNode", fmt::format("[{}]", gate));
                    }
                    // Rounds 0, 50 and 100 give the shared clock a period from 200 to 207, not
                    // below the accepted minimum of 200.
                    if (round % 50 == 0)
                        Call(*backend, "AssociateClockSource", fmt::format("[{}, {}]", pulse, 200 + t));
                }
            });
        }
    }
    ::testing::internal::GetCapturedStdout();

    // The set merges equal ids, so one id handed out twice makes the size fall short.
    std::set<std::int64_t> ids;
    for (auto const& list : created)
        ids.insert(list.begin(), list.end());
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(threadCount * rounds * 5));
    EXPECT_TRUE(testing::WaitFor([&] { return std::ranges::count(board->Messages(), "READ 13") > 0; }));
}

} // namespace
} // namespace zintorel::app
