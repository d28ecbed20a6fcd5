#include "BackendCalls.h"
#include "RecordingSocket.h"

#include <backend/Log.h>

#include <gmock/gmock.h>

#include <atomic>
#include <ostream>
#include <thread>
#include <vector>

#include <fmt/format.h>

namespace zintorel::app {
namespace {

using testing::Call;
using testing::CallForId;
using ::testing::ExitedWithCode;

// NewBackend starts a polling thread, so each death test runs in a freshly started copy of the program.
class FatalExits : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The log line's date and time, then a message that carries the given text.
std::string LogLineWith(std::string_view text)
{
    return fmt::format("^[0-9]{{4}}/[0-9]{{2}}/[0-9]{{2}} [0-9]{{2}}:[0-9]{{2}}:[0-9]{{2}} [^\n]*{}", text);
}

TEST_F(FatalExits, LogFatalWritesOneLineAndExitsWithStatusOne)
{
    EXPECT_EXIT(LogFatal("the end"), ExitedWithCode(1), LogLineWith("the end\n$"));
}

TEST_F(FatalExits, FatalConditionsMetAtOnceWriteOneLine)
{
    auto fatalFromEightThreads = [] {
        std::atomic<bool> go { false };
        constexpr int threadCount = 8;
        std::vector<std::thread> threads;
        threads.reserve(threadCount);
        for (int i = 0; i < threadCount; ++i) {
            threads.emplace_back([&go, i] {
                while (!go.load())
                    std::this_thread::yield();
                LogFatal(fmt::format("fatal in thread {}", i));
            });
        }
        go.store(true);
        for (auto& thread : threads)
            thread.join();
    };
    for (int round = 0; round < 5; ++round)
        EXPECT_EXIT(fatalFromEightThreads(), ExitedWithCode(1), LogLineWith("fatal in thread [0-7]\n$"));
}

TEST_F(FatalExits, GateKindsAreComparedByteForByte)
{
    auto backend = NewBackend();
    for (auto const* kind : { "nand", " AND", "AND ", "Xor", "" })
        EXPECT_EXIT(Call(*backend, "CreateGate", fmt::format(R"(["{}"])", kind)), ExitedWithCode(1), LogLineWith(fmt::format("\"{}\"", kind))) << kind;
}

struct FatalCase {
    std::string_view method;
    std::string_view arguments;
    std::string_view idInLine;
};

// Shown in the test's name, so that a failing case names its call.
void PrintTo(FatalCase const& c, std::ostream* out)
{
    *out << c.method << c.arguments;
}

class FatalIds : public FatalExits, public ::testing::WithParamInterface<FatalCase> { };

// On a fresh back end: node 0 (net 1), source 2, gate 3, output reader 4.
TEST_P(FatalIds, EndTheProcessWithTheIdInTheLine)
{
    auto backend = NewBackend();
    ASSERT_EQ(CallForId(*backend, "CreateNode"), 0);
    ASSERT_EQ(CallForId(*backend, "CreateSource"), 2);
    ASSERT_EQ(CallForId(*backend, "CreateGate", R"(["AND"])"), 3);
    ASSERT_EQ(CallForId(*backend, "CreateOutput"), 4);
    auto const& [method, arguments, id] = GetParam();
    EXPECT_EXIT(Call(*backend, method, arguments), ExitedWithCode(1), LogLineWith(fmt::format("{}[^\n]* {}\n$", method, id)));
}

INSTANTIATE_TEST_SUITE_P(FatalExits, FatalIds,
    ::testing::Values(
        // The node is looked up first: with both ids bad, its line is the one written.
        FatalCase { "AttachNodeToInput", "[77, 88, 0]", "77" },
        FatalCase { "AttachNodeToInput", "[0, 2, 0]", "2" }, // a source has no inputs
        FatalCase { "AttachNodeToInput", "[0, 1, 0]", "1" }, // a net id
        FatalCase { "AttachNodeToOutput", "[77, 88]", "77" },
        FatalCase { "AttachNodeToOutput", "[0, 4]", "4" }, // an output reader drives nothing
        FatalCase { "UnattachInputFromNode", "[2, 0]", "2" },
        FatalCase { "UnattachOutputFromNode", "[4]", "4" },
        FatalCase { "UnattachOutputFromNode", "[4, 0]", "4" }, // the component is looked up first
        FatalCase { "UnattachOutputFromNode", "[2, 77]", "77" },
        FatalCase { "UnattachOutputFromNode", "[2, 1]", "1" }, // a net id
        FatalCase { "SetSourceState", R"([3, "HIGH"])", "3" },
        FatalCase { "SetSourceState", R"([99, "nonsense"])", "99" },
        FatalCase { "ReadSourceState", "[3]", "3" },
        FatalCase { "ReadNodeState", "[1]", "1" }, // the net id that follows node 0
        FatalCase { "ReadNodeState", "[4]", "4" },
        FatalCase { "ReadOutputState", "[2]", "2" },
        FatalCase { "ReadOutputState", "[-1]", "-1" }));

TEST_F(FatalExits, PollingEndsTheProcessForAnExternalOutputThatIsNoOutputReader)
{
    auto backend = NewBackend();
    auto const source = CallForId(*backend, "CreateSource");
    EXPECT_EXIT(
        {
            Call(*backend, "AssociateExternalOutput", fmt::format("[{}, 0, 2]", source));
            std::this_thread::sleep_for(std::chrono::seconds(10));
        },
        ExitedWithCode(1), LogLineWith(fmt::format("ReadOutputState[^\n]* {}\n$", source)));
}

TEST_F(FatalExits, PollingEndsTheProcessAtTheFirstReadingForAnExternalSourceThatIsNoSource)
{
    auto backend = NewBackend();
    auto board = std::make_shared<testing::RecordingSocket>();
    backend->deviceRegistry->AddConnection(board);
    auto const output = CallForId(*backend, "CreateOutput");
    EXPECT_EXIT(
        {
            Call(*backend, "AssociateExternalSource", fmt::format("[{}, 0, 13]", output));
            // Without a reading the id is never looked up.
            testing::WaitFor([&] { return board->Messages().size() >= 4; });
            std::fputs("three ticks without a reading\n", stderr);
            (void)backend->deviceRegistry->SetConnectionPinReading(0, 13, "LOW");
            std::this_thread::sleep_for(std::chrono::seconds(10));
        },
        ExitedWithCode(1), fmt::format("^three ticks without a reading\n[0-9/]{{10}} [0-9:]{{8}} SetSourceState[^\n]* {}\n$", output));
}

TEST_F(FatalExits, APulseSourceThatIsNoSourceEndsTheProcessAtItsFirstTick)
{
    auto backend = NewBackend();
    auto const gate = CallForId(*backend, "CreateGate", R"(["OR"])");
    EXPECT_EXIT(
        {
            // Accepted here; the end comes one half period later.
            if (Call(*backend, "AssociateClockSource", fmt::format("[{}, 200]", gate)) == "null")
                std::this_thread::sleep_for(std::chrono::seconds(10));
        },
        ExitedWithCode(1), LogLineWith(fmt::format("SetSourceState[^\n]* {}\n$", gate)));
}

} // namespace
} // namespace zintorel::app
