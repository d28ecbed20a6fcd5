#include "BackendCalls.h"

#include <backend/BackendErrors.h>

#include <gmock/gmock.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zintorel::app {
namespace {

using testing::Call;
using testing::CallForId;
using testing::IndexOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(BoundMethodTable, IndicesFollowTheByteWiseOrderOfTheNames)
{
    auto const names = BoundMethodNames();
    ASSERT_FALSE(names.empty());
    // Strictly ascending: byte-wise order with no name twice.
    EXPECT_TRUE(std::ranges::adjacent_find(names, std::ranges::greater_equal {}) == names.end());
    // Each index reaches the method of its name.
    auto backend = NewBackend();
    for (std::size_t index = 0; index < names.size(); ++index) {
        auto const result = Dispatch(*backend, static_cast<std::int64_t>(index), "[0, 0, 0, 0, 0, 0, 0, 0]");
        ASSERT_TRUE(result.HasError()) << names[index];
        EXPECT_THAT(result.GetError().message, StartsWith(std::string(names[index]) + " takes ")) << index;
    }
}

// The counts that the table tells are the ones that the calls are checked against: every count between them
// passes that check, one fewer or one more is refused.
TEST(BoundMethodTable, ArgumentCountsAreTheOnesTheCallsAreCheckedAgainst)
{
    auto const names = BoundMethodNames();
    auto const counts = BoundMethodArgumentCounts();
    ASSERT_EQ(counts.size(), names.size());
    // The error's message for that many null arguments, or "" when the call passes the check.
    auto const refusal = [](std::size_t index, std::size_t count) {
        std::string text = "[";
        for (std::size_t k = 0; k < count; ++k)
            text += k == 0 ? "null" : ", null";
        auto const checked = CheckCallArguments(static_cast<std::int64_t>(index), text + "]");
        return checked.HasError() ? checked.GetError().message : std::string();
    };
    for (std::size_t index = 0; index < names.size(); ++index) {
        auto const [required, most] = counts[index];
        ASSERT_LE(required, most) << names[index];
        for (std::size_t count = required; count <= most; ++count)
            EXPECT_EQ(refusal(index, count), "") << names[index] << " " << count;
        EXPECT_THAT(refusal(index, most + 1), HasSubstr(" takes ")) << names[index];
        if (required > 0) {
            EXPECT_THAT(refusal(index, required - 1), HasSubstr(" takes ")) << names[index];
        }
    }
    auto const unattach = counts[static_cast<std::size_t>(IndexOf("UnattachOutputFromNode"))];
    EXPECT_EQ(unattach.required, 1U);
    EXPECT_EQ(unattach.most, 2U);
    auto const associate = counts[static_cast<std::size_t>(IndexOf("AssociateExternalSource"))];
    EXPECT_EQ(associate.required, 3U);
    EXPECT_EQ(associate.most, 3U);
    auto const createNode = counts[static_cast<std::size_t>(IndexOf("CreateNode"))];
    EXPECT_EQ(createNode.required, 0U);
    EXPECT_EQ(createNode.most, 0U);
}

TEST(Dispatch, RefusesAnIndexOutsideTheTable)
{
    auto backend = NewBackend();
    auto const size = static_cast<std::int64_t>(BoundMethodNames().size());
    for (std::int64_t index : { std::int64_t { -1 }, size, std::int64_t { 1 } << 40 }) {
        auto result = Dispatch(*backend, index, "[]");
        ASSERT_TRUE(result.HasError()) << index;
        EXPECT_EQ(result.GetError().kind, ErrorKind::UnknownCallIndex);
        EXPECT_THAT(result.GetError().message, HasSubstr(std::to_string(index)));
    }
}

TEST(Dispatch, FreshBackendNumbersElementsFromZero)
{
    auto backend = NewBackend();
    EXPECT_EQ(Dispatch(*backend, 6, "[]").Value(), "0"); // CreateNode: node 0, its net 1
    EXPECT_EQ(Dispatch(*backend, 8, "[]").Value(), "2"); // CreateSource
    EXPECT_EQ(Dispatch(*backend, 5, R"(["AND"])").Value(), "3");
    EXPECT_EQ(Dispatch(*backend, 6, "[]").Value(), "4");
    EXPECT_EQ(Dispatch(*backend, 6, "[]").Value(), "6");
    EXPECT_EQ(Dispatch(*backend, 7, "[]").Value(), "8");
}

struct ArgumentCase {
    std::string_view method;
    std::string_view arguments;
    std::string_view expectedInError;
};

// Shown in the test's name, so that a failing case names its call.
void PrintTo(ArgumentCase const& c, std::ostream* out)
{
    *out << c.method << c.arguments;
}

class ArgumentErrors : public ::testing::TestWithParam<ArgumentCase> { };

TEST_P(ArgumentErrors, FailTheCallAndNameTheArgument)
{
    auto backend = NewBackend();
    CallForId(*backend, "CreateSource");
    auto const& [method, arguments, expectedInError] = GetParam();
    auto const answer = Call(*backend, method, arguments);
    EXPECT_THAT(answer, StartsWith("error: "));
    EXPECT_THAT(answer, HasSubstr(method));
    EXPECT_THAT(answer, HasSubstr(expectedInError));
    // Nothing reached the engine: the source is still LOW.
    EXPECT_EQ(Call(*backend, "ReadSourceState", "[0]"), R"("LOW")");
}

INSTANTIATE_TEST_SUITE_P(Dispatch, ArgumentErrors,
    ::testing::Values(
        ArgumentCase { "SetSourceState", R"([0.5, "HIGH"])", "argument 1 (sourceId)" },
        ArgumentCase { "SetSourceState", R"([1.0, "HIGH"])", "fraction" },
        ArgumentCase { "SetSourceState", R"(["0", "HIGH"])", "argument 1 (sourceId)" },
        ArgumentCase { "SetSourceState", R"([{}, "HIGH"])", "argument 1 (sourceId)" },
        ArgumentCase { "SetSourceState", R"([true, "HIGH"])", "argument 1 (sourceId)" },
        ArgumentCase { "SetSourceState", R"([9223372036854775808, "HIGH"])", "does not fit" },
        ArgumentCase { "SetSourceState", R"([-9223372036854775809, "HIGH"])", "beyond the 64-bit range" },
        ArgumentCase { "SetSourceState", R"([0, 1])", "argument 2 (levelName)" },
        ArgumentCase { "SetSourceState", R"([0, ["HIGH"]])", "argument 2 (levelName)" },
        ArgumentCase { "SetSourceState", R"([0])", "takes 2 arguments, 1 given" },
        ArgumentCase { "SetSourceState", R"([0, "HIGH", 3])", "takes 2 arguments, 3 given" },
        ArgumentCase { "SetSourceState", R"({"sourceId": 0})", "not a JSON array" },
        ArgumentCase { "SetSourceState", R"([0, "HIGH")", "not a JSON array" },
        ArgumentCase { "SetSourceState", R"([0, "HIGH"] [])", "not a JSON array" },
        ArgumentCase { "SetSourceState", R"("HIGH")", "not a JSON array" },
        ArgumentCase { "SetSourceState", R"([[0, {"a": [1]}], "HIGH"])", "got an array" },
        ArgumentCase { "CreateSource", R"([1])", "takes 0 arguments, 1 given" },
        ArgumentCase { "UnattachOutputFromNode", R"([])", "takes 1 to 2 arguments, 0 given" },
        ArgumentCase { "UnattachOutputFromNode", R"([0, 1, 2])", "takes 1 to 2 arguments, 3 given" },
        ArgumentCase { "UnattachOutputFromNode", R"([0, "1"])", "argument 2 (nodeId)" },
        ArgumentCase { "SaveFileDialog", R"(["a.ztl", {"nodes": 5}])", "argument 2 (circuit)" }));

TEST(Dispatch, NullLeavesTheZeroValue)
{
    auto backend = NewBackend();
    EXPECT_EQ(Call(*backend, "CreateSource"), "0");
    EXPECT_EQ(Call(*backend, "SetSourceState", R"([null, "HIGH"])"), "null");
    EXPECT_EQ(Call(*backend, "ReadSourceState", "[null]"), R"("HIGH")");
    EXPECT_EQ(Call(*backend, "SetSourceState", "[0, null]"), "null"); // the empty text: no level word
    EXPECT_EQ(Call(*backend, "ReadSourceState", "[0]"), R"("HIGH")");
    // A null name and a null circuit decode; the call goes on to the dialog, which is not there yet.
    EXPECT_THAT(Call(*backend, "SaveFileDialog", "[null, null]"), HasSubstr("save dialog cannot be shown"));
}

TEST(Dispatch, ATrailingOptionalArgumentMayBeLeftOutOrNull)
{
    // A source driving two wires: one argument detaches the first; a node id, or null, as the second.
    auto backend = NewBackend();
    auto const source = CallForId(*backend, "CreateSource");
    std::vector<std::int64_t> wires;
    for (int k = 0; k < 3; ++k) {
        wires.push_back(CallForId(*backend, "CreateNode"));
        ASSERT_EQ(Call(*backend, "AttachNodeToOutput", fmt::format("[{}, {}]", wires.back(), source)), "null");
    }
    EXPECT_EQ(Call(*backend, "UnattachOutputFromNode", fmt::format("[{}, {}]", source, wires[1])), "null");
    EXPECT_EQ(Call(*backend, "ReadNodeState", fmt::format("[{}]", wires[1])), R"("UNKNOWN")");
    EXPECT_EQ(Call(*backend, "ReadNodeState", fmt::format("[{}]", wires[0])), R"("LOW")");
    EXPECT_EQ(Call(*backend, "UnattachOutputFromNode", fmt::format("[{}]", source)), "null");
    EXPECT_EQ(Call(*backend, "ReadNodeState", fmt::format("[{}]", wires[0])), R"("UNKNOWN")");
    EXPECT_EQ(Call(*backend, "ReadNodeState", fmt::format("[{}]", wires[2])), R"("LOW")");
    EXPECT_EQ(Call(*backend, "UnattachOutputFromNode", fmt::format("[{}, null]", source)), "null");
    EXPECT_EQ(Call(*backend, "ReadNodeState", fmt::format("[{}]", wires[2])), R"("UNKNOWN")");
}

TEST(Dispatch, TakesTheLargestAndSmallestIntegers)
{
    auto backend = NewBackend();
    // A period whose half does not fit the pulse timer; the integer itself decodes.
    EXPECT_THAT(Call(*backend, "AssociateClockSource", "[0, 9223372036854775807]"), HasSubstr("too long"));
    EXPECT_THAT(Call(*backend, "AssociateClockSource", "[0, -9223372036854775808]"), HasSubstr("shorter than 200"));
}

TEST(Dispatch, ArgumentsNestedAMillionDeepAreRefusedWithoutRecursion)
{
    auto backend = NewBackend();
    constexpr std::size_t depth = 1'000'000;
    std::string const deep = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_THAT(Call(*backend, "ReadNodeState", "[" + deep + "]"), HasSubstr("got an array"));
    // Unclosed: the parser refuses it at the end of the text.
    EXPECT_THAT(Call(*backend, "ReadNodeState", std::string(depth, '[')), HasSubstr("not a JSON array"));
    // Inside a key of the circuit that no field takes, and inside a field that takes a list: the circuit's
    // decoder skips the one and refuses the other; the call then goes on to the dialog, which is not there.
    EXPECT_THAT(Call(*backend, "SaveFileDialog", R"(["a.ztl", {"extra": )" + deep + "}]"), HasSubstr("save dialog cannot be shown"));
    EXPECT_THAT(Call(*backend, "SaveFileDialog", R"(["a.ztl", {"node_links": )" + deep + "}]"), HasSubstr("argument 2 (circuit)"));
    EXPECT_EQ(Call(*backend, "CreateNode"), "0");
}

TEST(Dispatch, ArgumentsAreCheckedWithoutRunningTheMethod)
{
    // No node has that id: run, the call would end the program.
    EXPECT_FALSE(CheckCallArguments(IndexOf("ReadNodeState"), "[123456]").HasError());
    auto const refused = CheckCallArguments(IndexOf("SetSourceState"), "[0]");
    ASSERT_TRUE(refused.HasError());
    EXPECT_EQ(refused.GetError().kind, ErrorKind::BadArguments);
    EXPECT_THAT(refused.GetError().message, HasSubstr("takes 2 arguments, 1 given"));
    EXPECT_EQ(CheckCallArguments(20, "[]").GetError().kind, ErrorKind::UnknownCallIndex);
}

TEST(Dispatch, OnlyDialogsAndBoardAndAssociationMethodsMayWait)
{
    std::vector<std::string_view> waiting;
    auto const names = BoundMethodNames();
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (CallMayWait(static_cast<std::int64_t>(index)))
            waiting.push_back(names[index]);
    }
    std::vector<std::string_view> const expected { "AssociateClockSource", "AssociateExternalOutput", "AssociateExternalSource",
        "ListConnectedDevices", "OpenFileDialog", "RequestDevicePinReading", "SaveFileDialog" };
    EXPECT_EQ(waiting, expected);
    EXPECT_FALSE(CallMayWait(-1));
    EXPECT_FALSE(CallMayWait(static_cast<std::int64_t>(names.size())));
}

TEST(Dispatch, ListConnectedDevicesWithoutBoardsIsTheEmptyObject)
{
    auto backend = NewBackend();
    EXPECT_EQ(Call(*backend, "ListConnectedDevices"), "{}");
}

} // namespace
} // namespace zintorel::app
