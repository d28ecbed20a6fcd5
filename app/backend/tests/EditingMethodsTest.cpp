/*
 * Builds small circuits through the page's JSON calls and reads the levels back to check creating,
 * attaching, detaching and linking. Most refused edits still answer "null", so the tests prove a
 * refusal by levels that did not move or by the line written to stderr. LinkNodes is the
 * exception: it returns its refusal as an error and traces to stdout. Each test gets its own
 * backend from the fixture, and several start from the source, NOT gate and reader wired by
 * BuildChain.
 */
#include "BackendCalls.h"

#include <engine/EngineErrors.h>

#include <gmock/gmock.h>

#include <fmt/format.h>

namespace zintorel::app {
namespace {

using testing::Call;
using testing::CallForId;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// Joins the values into the text of a JSON array: Args(3, 0) gives "[3,0]". Values are written as
// they are, so a string has to bring its own JSON quotes, as R"("HIGH")" does.
std::string Args(auto... values)
{
    std::string text = "[";
    bool first = true;
    ((text += (first ? "" : ","), text += fmt::format("{}", values), first = false), ...);
    return text + "]";
}

// GoogleTest constructs the fixture anew for each test, so ids and levels do not carry over from
// one test to the next.
class EditingMethods : public ::testing::Test {
protected:
    // Returns the raw JSON answer, quotes included, which is why the expected levels are written
    // as R"("LOW")".
    std::string Level(std::string_view method, std::int64_t id) { return Call(*backend, method, Args(id)); }

    std::shared_ptr<Backend> backend { NewBackend() };
};

TEST_F(EditingMethods, NewElementsStartAsThePageExpects)
{
    // A source has a level from the start, while a node and an output reader stay UNKNOWN until
    // something drives them.
    auto const source = CallForId(*backend, "CreateSource");
    auto const node = CallForId(*backend, "CreateNode");
    auto const output = CallForId(*backend, "CreateOutput");
    EXPECT_EQ(Level("ReadSourceState", source), R"("LOW")");
    EXPECT_EQ(Level("ReadNodeState", node), R"("UNKNOWN")");
    EXPECT_EQ(Level("ReadOutputState", output), R"("UNKNOWN")");

    // A node takes two ids, one for itself and one for its net, so the next node comes 2 later; a
    // source takes one, so the gate after it comes 1 later.
    auto const second = CallForId(*backend, "CreateNode");
    EXPECT_EQ(CallForId(*backend, "CreateNode"), second + 2);
    auto const nextSource = CallForId(*backend, "CreateSource");
    EXPECT_EQ(CallForId(*backend, "CreateGate", R"(["XOR"])"), nextSource + 1);
}

TEST_F(EditingMethods, EveryGateKindIsCreatedWithItsInputs)
{
    // A NOT gate has one input, the others two: input 1 is refused on NOT only.
    struct GateCase {
        std::string_view kind;
        // The level that the gate puts out once every input it has reads LOW.
        std::string_view levelForLowInputs;
    };
    // One LOW source feeds all inputs, so NOR, NOT and NAND give HIGH and the other three give
    // LOW.
    for (auto const& [kind, expected] : { GateCase { "OR", "LOW" }, GateCase { "AND", "LOW" }, GateCase { "NOR", "HIGH" },
             GateCase { "NOT", "HIGH" }, GateCase { "XOR", "LOW" }, GateCase { "NAND", "HIGH" } }) {
        auto const gate = CallForId(*backend, "CreateGate", fmt::format(R"(["{}"])", kind));
        auto const a = CallForId(*backend, "CreateNode");
        auto const b = CallForId(*backend, "CreateNode");
        auto const source = CallForId(*backend, "CreateSource");
        EXPECT_EQ(Call(*backend, "AttachNodeToOutput", Args(a, source)), "null");
        EXPECT_EQ(Call(*backend, "AttachNodeToInput", Args(a, gate, 0)), "null");
        EXPECT_EQ(Call(*backend, "AttachNodeToInput", Args(a, gate, 1)), "null"); // refused on NOT
        // Attached last, so b takes the level that the gate has worked out from inputs already in
        // place.
        EXPECT_EQ(Call(*backend, "AttachNodeToOutput", Args(b, gate)), "null");
        EXPECT_EQ(Level("ReadNodeState", b), fmt::format(R"("{}")", expected)) << kind;
    }
}

// Source s drives node n, which feeds a NOT gate g; g drives node m, which feeds output reader o.
struct Chain {
    std::int64_t s, n, g, m, o;
};

// Wires the chain from the source towards the reader. The source starts LOW, so the tests begin
// with n LOW, and with m and o HIGH behind the NOT gate. A failed attachment is reported by EXPECT
// and does not stop the building, so the ids come back in any case.
Chain BuildChain(Backend& backend)
{
    Chain chain {};
    chain.s = CallForId(backend, "CreateSource");
    chain.n = CallForId(backend, "CreateNode");
    chain.g = CallForId(backend, "CreateGate", R"(["NOT"])");
    chain.m = CallForId(backend, "CreateNode");
    chain.o = CallForId(backend, "CreateOutput");
    EXPECT_EQ(Call(backend, "AttachNodeToOutput", Args(chain.n, chain.s)), "null");
    EXPECT_EQ(Call(backend, "AttachNodeToInput", Args(chain.n, chain.g, 0)), "null");
    EXPECT_EQ(Call(backend, "AttachNodeToOutput", Args(chain.m, chain.g)), "null");
    EXPECT_EQ(Call(backend, "AttachNodeToInput", Args(chain.m, chain.o, 0)), "null");
    return chain;
}

TEST_F(EditingMethods, LevelsSpreadThroughAttachedElements)
{
    auto const c = BuildChain(*backend);
    EXPECT_EQ(Level("ReadNodeState", c.n), R"("LOW")");
    EXPECT_EQ(Level("ReadOutputState", c.o), R"("HIGH")");

    // One call is enough: the new level has passed the gate and reached the reader by the time the
    // call returns.
    EXPECT_EQ(Call(*backend, "SetSourceState", Args(c.s, R"("HIGH")")), "null");
    EXPECT_EQ(Level("ReadSourceState", c.s), R"("HIGH")");
    EXPECT_EQ(Level("ReadNodeState", c.n), R"("HIGH")");
    EXPECT_EQ(Level("ReadNodeState", c.m), R"("LOW")");
    EXPECT_EQ(Level("ReadOutputState", c.o), R"("LOW")");

    // Setting the level that the source already has completes as well and leaves the chain as it
    // was.
    EXPECT_EQ(Call(*backend, "SetSourceState", Args(c.s, R"("HIGH")")), "null");
    EXPECT_EQ(Level("ReadOutputState", c.o), R"("LOW")");

    // UNKNOWN is a level that a page may set; the NOT gate passes it on as UNKNOWN and does not
    // invert it.
    EXPECT_EQ(Call(*backend, "SetSourceState", Args(c.s, R"("UNKNOWN")")), "null");
    EXPECT_EQ(Level("ReadSourceState", c.s), R"("UNKNOWN")");
    EXPECT_EQ(Level("ReadNodeState", c.n), R"("UNKNOWN")");
    EXPECT_EQ(Level("ReadOutputState", c.o), R"("UNKNOWN")");
}

TEST_F(EditingMethods, SetSourceStateTakesOnlyTheExactLevelWords)
{
    auto const c = BuildChain(*backend);
    // Abbreviations, other letter case and surrounding spaces are not level words. The call still
    // answers "null", so only the unchanged levels show that the word was ignored.
    for (auto const* word : { R"("H")", R"("L")", R"("")", R"("high")", R"(" HIGH")", R"("HIGH ")", R"("Unknown")" }) {
        EXPECT_EQ(Call(*backend, "SetSourceState", Args(c.s, word)), "null") << word;
        EXPECT_EQ(Level("ReadSourceState", c.s), R"("LOW")") << word;
        EXPECT_EQ(Level("ReadOutputState", c.o), R"("HIGH")") << word;
    }
}

TEST_F(EditingMethods, RefusedAttachmentsCompleteAndChangeNothing)
{
    auto const c = BuildChain(*backend);
    auto const other = CallForId(*backend, "CreateNode");
    // A HIGH net, opposite to the LOW one that feeds the chain: had gate g taken it on input 0, m
    // would have turned LOW and the checks below would fail.
    auto const high = CallForId(*backend, "CreateSource");
    EXPECT_EQ(Call(*backend, "SetSourceState", Args(high, R"("HIGH")")), "null");
    EXPECT_EQ(Call(*backend, "AttachNodeToOutput", Args(other, high)), "null");

    auto const andGate = CallForId(*backend, "CreateGate", R"(["AND"])");
    // An input already fed, input 2 of a two-input gate, input 1 of a NOT gate and of an output reader,
    // a negative input.
    EXPECT_EQ(Call(*backend, "AttachNodeToInput", Args(other, c.g, 0)), "null");
    // Input numbers count from 0, so a two-input gate has inputs 0 and 1, and 2 is the first one
    // past the end.
    EXPECT_EQ(Call(*backend, "AttachNodeToInput", Args(other, andGate, 2)), "null");
    EXPECT_EQ(Call(*backend, "AttachNodeToInput", Args(other, c.g, 1)), "null");
    EXPECT_EQ(Call(*backend, "AttachNodeToInput", Args(other, c.o, 1)), "null");
    EXPECT_EQ(Call(*backend, "AttachNodeToInput", Args(other, c.o, -1)), "null");
    EXPECT_EQ(Level("ReadNodeState", c.m), R"("HIGH")");
    EXPECT_EQ(Level("ReadOutputState", c.o), R"("HIGH")");

    // A second driver anywhere in the driven net.
    EXPECT_EQ(Call(*backend, "AttachNodeToOutput", Args(c.n, high)), "null");
    // n still follows its LOW source, so the HIGH one was not attached as a second driver.
    EXPECT_EQ(Level("ReadNodeState", c.n), R"("LOW")");
}

TEST_F(EditingMethods, AttachingALowSourceSetsTheWholeNetLow)
{
    // The nodes are linked before anything drives them and the source goes on b only, so a can
    // read LOW only through the net they share.
    auto const a = CallForId(*backend, "CreateNode");
    auto const b = CallForId(*backend, "CreateNode");
    EXPECT_EQ(Call(*backend, "LinkNodes", Args(a, b)), "null");
    auto const source = CallForId(*backend, "CreateSource");
    EXPECT_EQ(Call(*backend, "AttachNodeToOutput", Args(b, source)), "null");
    EXPECT_EQ(Level("ReadNodeState", a), R"("LOW")");
    EXPECT_EQ(Level("ReadNodeState", b), R"("LOW")");
}

TEST_F(EditingMethods, RefusedDetachesWriteTheEngineMessageAndComplete)
{
    auto const gate = CallForId(*backend, "CreateGate", R"(["OR"])");
    auto const source = CallForId(*backend, "CreateSource");

    ::testing::internal::CaptureStderr();
    // The gate exists but nothing feeds its input 1, the gate has no input 5, and the source
    // drives no node: three refusals for different reasons, all answered with "null".
    EXPECT_EQ(Call(*backend, "UnattachInputFromNode", Args(gate, 1)), "null");
    EXPECT_EQ(Call(*backend, "UnattachInputFromNode", Args(gate, 5)), "null");
    EXPECT_EQ(Call(*backend, "UnattachOutputFromNode", Args(source)), "null");
    auto const log = ::testing::internal::GetCapturedStderr();

    // Three lines, each the date and time and then the engine's message alone.
    EXPECT_THAT(log, MatchesRegex("([0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [^\n]+\n){3}"));
    EXPECT_THAT(log, HasSubstr(" 1 "));
    EXPECT_THAT(log, HasSubstr(" 5 "));
    // The refused detach did not disturb the source itself.
    EXPECT_EQ(Level("ReadSourceState", source), R"("LOW")");
}

TEST_F(EditingMethods, OutputDetachRemovesTheFirstAttachmentOfTheComponent)
{
    auto const node = CallForId(*backend, "CreateNode");
    auto const first = CallForId(*backend, "CreateSource");
    auto const second = CallForId(*backend, "CreateSource");
    // The engine keeps only the attachment that it handled first.
    EXPECT_EQ(Call(*backend, "AttachNodeToOutput", Args(node, first)), "null");
    // Refused although it answers "null", because the node already has a driver. The detach of
    // second below therefore finds nothing to remove.
    EXPECT_EQ(Call(*backend, "AttachNodeToOutput", Args(node, second)), "null");

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Call(*backend, "UnattachOutputFromNode", Args(first)), "null");
    EXPECT_EQ(Call(*backend, "UnattachOutputFromNode", Args(second)), "null");
    auto const log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::ranges::count(log, '\n'), 1) << log; // only the never-attached one is refused
    // The detach of first took away the node's only driver, so its level falls back to UNKNOWN.
    EXPECT_EQ(Level("ReadNodeState", node), R"("UNKNOWN")");

    // A gate that drives two nodes: only the attachment made first goes.
    auto const gate = CallForId(*backend, "CreateGate", R"(["NOT"])");
    auto const a = CallForId(*backend, "CreateNode");
    auto const b = CallForId(*backend, "CreateNode");
    auto const in = CallForId(*backend, "CreateNode");
    // The detach above freed first, which is still LOW; through this node it gives the NOT gate a
    // LOW input and so a HIGH output.
    EXPECT_EQ(Call(*backend, "AttachNodeToOutput", Args(in, first)), "null");
    EXPECT_EQ(Call(*backend, "AttachNodeToInput", Args(in, gate, 0)), "null");
    EXPECT_EQ(Call(*backend, "AttachNodeToOutput", Args(a, gate)), "null");
    EXPECT_EQ(Call(*backend, "AttachNodeToOutput", Args(b, gate)), "null");
    // Without a node id the call removes the oldest attachment, here a. Node b keeps its own and
    // still reads HIGH.
    EXPECT_EQ(Call(*backend, "UnattachOutputFromNode", Args(gate)), "null");
    EXPECT_EQ(Level("ReadNodeState", a), R"("UNKNOWN")");
    EXPECT_EQ(Level("ReadNodeState", b), R"("HIGH")");
}

TEST_F(EditingMethods, AnOutputDrivesEveryWireAndADetachNamingAWireRemovesThatOne)
{
    // A switch on three unlinked wires, each to a lamp.
    auto const source = CallForId(*backend, "CreateSource");
    std::vector<std::int64_t> wires;
    std::vector<std::int64_t> lamps;
    // The wires are never linked to each other, so each one gets its level from its own attachment
    // to the source.
    for (int k = 0; k < 3; ++k) {
        wires.push_back(CallForId(*backend, "CreateNode"));
        lamps.push_back(CallForId(*backend, "CreateOutput"));
        EXPECT_EQ(Call(*backend, "AttachNodeToOutput", Args(wires[k], source)), "null");
        EXPECT_EQ(Call(*backend, "AttachNodeToInput", Args(wires[k], lamps[k], 0)), "null");
    }
    EXPECT_EQ(Call(*backend, "SetSourceState", fmt::format(R"([{}, "HIGH"])", source)), "null");
    for (auto const lamp : lamps)
        EXPECT_EQ(Level("ReadOutputState", lamp), R"("HIGH")");

    // The middle wire is named on purpose: the call without a node id would take wires[0], so only
    // a detach that heeds the id passes the checks below.
    EXPECT_EQ(Call(*backend, "UnattachOutputFromNode", Args(source, wires[1])), "null");
    EXPECT_EQ(Level("ReadNodeState", wires[1]), R"("UNKNOWN")");
    // A change after the detach shows which lamps still follow the switch: 0 and 2 go LOW, while
    // lamp 1 has no driver left and stays UNKNOWN.
    EXPECT_EQ(Call(*backend, "SetSourceState", fmt::format(R"([{}, "LOW"])", source)), "null");
    EXPECT_EQ(Level("ReadOutputState", lamps[0]), R"("LOW")");
    EXPECT_EQ(Level("ReadOutputState", lamps[1]), R"("UNKNOWN")");
    EXPECT_EQ(Level("ReadOutputState", lamps[2]), R"("LOW")");

    // A wire that the component no longer drives: the engine's refusal is written and the call completes.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Call(*backend, "UnattachOutputFromNode", Args(source, wires[1])), "null");
    auto const log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::ranges::count(log, '\n'), 1) << log;
    // The refused detach did not fall back to removing another wire.
    EXPECT_EQ(Level("ReadNodeState", wires[0]), R"("LOW")");
    EXPECT_EQ(Level("ReadNodeState", wires[2]), R"("LOW")");
}

TEST_F(EditingMethods, InputDetachLeavesTheReaderUnknown)
{
    auto const c = BuildChain(*backend);
    // Only the reader's input goes. It does not keep the HIGH it read before but returns to
    // UNKNOWN.
    EXPECT_EQ(Call(*backend, "UnattachInputFromNode", Args(c.o, 0)), "null");
    EXPECT_EQ(Level("ReadOutputState", c.o), R"("UNKNOWN")");
}

TEST_F(EditingMethods, LinkNodesReturnsTheRefusalAndTracesEachCall)
{
    auto const c = BuildChain(*backend);

    // Both nets driven: the refusal, rendered with its kind, between the node write and the level words.
    ::testing::internal::CaptureStdout();
    // Index 9 is LinkNodes. Dispatch is used in place of Call because the error's kind is needed,
    // not just its text.
    auto const refused = Dispatch(*backend, 9, Args(c.n, c.m));
    auto const trace = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(refused.HasError());
    EXPECT_EQ(refused.GetError().kind, engine::ErrorKind::NetsBothDriven);
    // fmt turns each doubled brace into a single one, which the backslash before it then escapes
    // for the regex. BuildChain on a fresh backend gives n id 1 and m id 4, so the pattern asks
    // for "Node{Id:1, " and "Node{Id:4,". The refusal ends without a line break, so the level of
    // node A follows it on the same line.
    EXPECT_THAT(trace, MatchesRegex(fmt::format("LinkNodes: node A Node\\{{Id:{0}, [^\n]*node B Node\\{{Id:{1},[^\n]*\n"
                                                "NetsBothDriven\\{{\\}} \"[^\"]*\"LinkNodes: node A level LOW\n"
                                                "LinkNodes: node B level HIGH\n",
                           c.n, c.m)));
    EXPECT_EQ(Level("ReadNodeState", c.m), R"("HIGH")");

    // Two nodes of one net: no error, three writes.
    ::testing::internal::CaptureStdout();
    // The same id is given twice, the simplest case of two nodes in one net. The three lines are
    // the one naming both nodes and one level line for each.
    EXPECT_EQ(Call(*backend, "LinkNodes", Args(c.n, c.n)), "null");
    auto const sameNet = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::ranges::count(sameNet, '\n'), 3) << sameNet;
    EXPECT_THAT(sameNet, Not(HasSubstr("NetsBothDriven")));

    // An id that names no node: the engine's refusal, and the process goes on.
    ::testing::internal::CaptureStdout();
    // The chain's ids end far below 999. The trace still has its lines for node B, with "none" in
    // place of the node and of its level.
    auto const missing = Dispatch(*backend, 9, Args(c.n, 999));
    auto const missingTrace = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(missing.HasError());
    EXPECT_EQ(missing.GetError().kind, engine::ErrorKind::NodeNotRegistered);
    EXPECT_THAT(missingTrace, HasSubstr("node B none"));
    EXPECT_THAT(missingTrace, ContainsRegex("node B level none"));
    EXPECT_EQ(Level("ReadNodeState", c.n), R"("LOW")");
}

TEST_F(EditingMethods, LinkingAnUndrivenNetIntoADrivenOneSpreadsTheLevel)
{
    auto const c = BuildChain(*backend);
    // Nothing drives this net, so its reader can only get a level through the link.
    auto const loose = CallForId(*backend, "CreateNode");
    auto const reader = CallForId(*backend, "CreateOutput");
    EXPECT_EQ(Call(*backend, "AttachNodeToInput", Args(loose, reader, 0)), "null");
    ::testing::internal::CaptureStdout();
    // The driven node comes second, so the level has to spread from node B back to node A. m is
    // HIGH because the chain's source is LOW.
    EXPECT_EQ(Call(*backend, "LinkNodes", Args(loose, c.m)), "null");
    auto const trace = ::testing::internal::GetCapturedStdout();
    // The level lines are written after the linking, so node A already shows the level it took
    // over.
    EXPECT_THAT(trace, HasSubstr("node A level HIGH\n"));
    EXPECT_EQ(Level("ReadOutputState", reader), R"("HIGH")");
}

} // namespace
} // namespace zintorel::app
