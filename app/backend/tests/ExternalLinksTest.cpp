/*
 * Links circuit elements to board pins and checks the traffic in both directions. A polling thread
 * runs in ticks: a source pass sends READ and applies the stored pin reading to the source, then
 * an output pass sends WRITE for outputs whose level is known. The fixture plays the boards with
 * recording sockets put straight into the device registry, while the last test sends the same
 * commands through a real server. As ticks run beside the test, the tests wait for commands and
 * count READs to know that ticks have passed.
 */
#include "BackendCalls.h"
#include "RecordingSocket.h"

#include <devicelink/DeviceServer.h>
#include <devicelink/DeviceSocketHandler.h>
#include <devicelink/testing/DiscardLog.h>
#include <devicelink/testing/TestBoard.h>

#include <gmock/gmock.h>

#include <fmt/format.h>

#include <thread>

namespace zintorel::app {
namespace {

using testing::Call;
using testing::CallForId;
using testing::RecordingSocket;
using testing::WaitFor;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Counts whole messages that equal the text, so "READ 1" does not count a "READ 13".
std::size_t CountOf(std::vector<std::string> const& messages, std::string_view text)
{
    return static_cast<std::size_t>(std::ranges::count(messages, text));
}

class ExternalLinks : public ::testing::Test {
protected:
    // Adds a board to the registry. Connection ids count up from 0 in the order of these calls,
    // and the tests write those ids straight into their JSON arguments.
    std::shared_ptr<RecordingSocket> Board()
    {
        auto socket = std::make_shared<RecordingSocket>();
        // Keeps the socket alive for the whole test, even where the caller drops the returned
        // pointer.
        boards.push_back(socket);
        backend->deviceRegistry->AddConnection(socket);
        return socket;
    }

    // Waits until the board has received the command `count` times.
    void AwaitCommand(RecordingSocket const& board, std::string_view text, std::size_t count = 1)
    {
        // At least `count`, not exactly: the polling goes on while the test looks, so the number
        // may already be higher. A failed ASSERT leaves only this helper, and the test continues
        // after it.
        ASSERT_TRUE(WaitFor([&] { return CountOf(board.Messages(), text) >= count; })) << text;
    }

    std::shared_ptr<Backend> backend { NewBackend() };
    std::vector<std::shared_ptr<RecordingSocket>> boards;
};

TEST_F(ExternalLinks, FirstAssociationSetsThePinModeAndALaterOneRedirectsTheReads)
{
    auto const board0 = Board();
    auto const board1 = Board();
    // Source 7 does not exist: without a reading for its pin it is never looked up.
    EXPECT_EQ(Call(*backend, "AssociateExternalSource", "[7, 0, 13]"), "null");
    // Checked without waiting: the association has sent the MODE by the time it returns, and
    // before the first READ.
    EXPECT_EQ(board0->Messages().front(), "MODE 13 IN");
    AwaitCommand(*board0, "READ 13");

    EXPECT_EQ(Call(*backend, "AssociateExternalSource", "[7, 1, 4]"), "null");
    AwaitCommand(*board1, "READ 4");
    // Taken once board 1 is being read, that is, after the polling has switched over. The wait for
    // three READs there lets further ticks pass in which board 0 could have been read.
    auto const readsOnBoard0 = CountOf(board0->Messages(), "READ 13");
    AwaitCommand(*board1, "READ 4", 3);
    EXPECT_EQ(CountOf(board0->Messages(), "READ 13"), readsOnBoard0);
    // Only the first association of an element sends MODE; moving it to another pin sends none,
    // for sources and outputs alike.
    EXPECT_EQ(CountOf(board1->Messages(), "MODE 4 IN"), 0U);
    EXPECT_EQ(CountOf(board0->Messages(), "MODE 13 IN"), 1U);

    EXPECT_EQ(Call(*backend, "AssociateExternalOutput", "[9, 0, 2]"), "null");
    EXPECT_EQ(Call(*backend, "AssociateExternalOutput", "[9, 1, 3]"), "null");
    EXPECT_EQ(CountOf(board0->Messages(), "MODE 2 OUT"), 1U);
    EXPECT_EQ(CountOf(board1->Messages(), "MODE 3 OUT"), 0U);
}

TEST_F(ExternalLinks, OutputsAreWrittenOnEveryTickWhileTheyAreKnown)
{
    auto const board = Board();
    auto const clock = Board(); // an external source without readings: one READ per tick
    EXPECT_EQ(Call(*backend, "AssociateExternalSource", "[1000, 1, 0]"), "null");

    auto const output = CallForId(*backend, "CreateOutput");
    auto const node = CallForId(*backend, "CreateNode");
    auto const source = CallForId(*backend, "CreateSource");
    EXPECT_EQ(Call(*backend, "AssociateExternalOutput", fmt::format("[{}, 0, 2]", output)), "null");
    // Three READs on the other board show that ticks have passed with the output linked. It is
    // still UNKNOWN, so its own board has received nothing but the MODE.
    AwaitCommand(*clock, "READ 0", 3);
    EXPECT_THAT(board->Messages(), ElementsAre("MODE 2 OUT"));

    EXPECT_EQ(Call(*backend, "AttachNodeToOutput", fmt::format("[{}, {}]", node, source)), "null");
    EXPECT_EQ(Call(*backend, "SetSourceState", fmt::format(R"([{}, "HIGH"])", source)), "null");
    EXPECT_EQ(Call(*backend, "AttachNodeToInput", fmt::format("[{}, {}, 0]", node, output)), "null");
    // The level does not change any more, yet the write comes again on each tick.
    AwaitCommand(*board, "WRITE 2 HIGH", 3);

    EXPECT_EQ(Call(*backend, "SetSourceState", fmt::format(R"([{}, "UNKNOWN"])", source)), "null");
    // A tick that had read the output before the change may still write it; the ones after it do not.
    auto const ticks = CountOf(clock->Messages(), "READ 0");
    // If ticks is 7, this waits for the 9th READ, by which time a tick that was under way at the
    // change has ended. The writes are counted then, and waiting for the 12th READ must not add
    // one.
    AwaitCommand(*clock, "READ 0", ticks + 2);
    auto const writes = board->Messages().size();
    AwaitCommand(*clock, "READ 0", ticks + 5);
    EXPECT_EQ(board->Messages().size(), writes);
}

TEST_F(ExternalLinks, AReadingReachesAnOutputThroughAGateInTheSameTick)
{
    auto const board = Board();
    auto const source = CallForId(*backend, "CreateSource");
    // A new source is LOW, which the NOT gate would turn into a "WRITE 2 HIGH" before any reading
    // arrived.
    EXPECT_EQ(Call(*backend, "SetSourceState", fmt::format(R"([{}, "UNKNOWN"])", source)), "null");
    auto const in = CallForId(*backend, "CreateNode");
    auto const gate = CallForId(*backend, "CreateGate", R"(["NOT"])");
    auto const out = CallForId(*backend, "CreateNode");
    auto const output = CallForId(*backend, "CreateOutput");
    EXPECT_EQ(Call(*backend, "AttachNodeToOutput", fmt::format("[{}, {}]", in, source)), "null");
    EXPECT_EQ(Call(*backend, "AttachNodeToInput", fmt::format("[{}, {}, 0]", in, gate)), "null");
    EXPECT_EQ(Call(*backend, "AttachNodeToOutput", fmt::format("[{}, {}]", out, gate)), "null");
    EXPECT_EQ(Call(*backend, "AttachNodeToInput", fmt::format("[{}, {}, 0]", out, output)), "null");

    // The output reads UNKNOWN, so it gets no write until the reading has come in.
    EXPECT_EQ(Call(*backend, "AssociateExternalOutput", fmt::format("[{}, 0, 2]", output)), "null");
    // Stored before the source is linked, so the first tick that polls the source already finds
    // the reading.
    ASSERT_TRUE(backend->deviceRegistry->SetConnectionPinReading(0, 13, "HIGH").HasValue());
    EXPECT_EQ(Call(*backend, "AssociateExternalSource", fmt::format("[{}, 0, 13]", source)), "null");
    AwaitCommand(*board, "WRITE 2 LOW");

    auto const messages = board->Messages();
    // Guards the begin() + 4 below, which would run past the end of a shorter list.
    ASSERT_GE(messages.size(), 4U);
    // No second READ 13 stands before the write, so the reading went through source, gate and
    // output within one tick. Only the first four messages are compared because later ticks keep
    // adding more.
    EXPECT_THAT(std::vector(messages.begin(), messages.begin() + 4), ElementsAre("MODE 2 OUT", "MODE 13 IN", "READ 13", "WRITE 2 LOW"));
    EXPECT_EQ(Call(*backend, "ReadSourceState", fmt::format("[{}]", source)), R"("HIGH")");
}

TEST_F(ExternalLinks, ReadingsOtherThanLevelWordsChangeNothing)
{
    auto const board = Board();
    auto const source = CallForId(*backend, "CreateSource");
    EXPECT_EQ(Call(*backend, "AssociateExternalSource", fmt::format("[{}, 0, 5]", source)), "null");
    for (auto const* reading : { "high", "1", "", " HIGH" }) {
        ASSERT_TRUE(backend->deviceRegistry->SetConnectionPinReading(0, 5, reading).HasValue());
        // The first new READ may belong to a tick that began before the reading was stored; the
        // second one makes sure that a later tick has seen it too.
        auto const reads = CountOf(board->Messages(), "READ 5");
        AwaitCommand(*board, "READ 5", reads + 2);
        EXPECT_EQ(Call(*backend, "ReadSourceState", fmt::format("[{}]", source)), R"("LOW")") << reading;
    }
    // An exact level word still gets through, so the source stayed LOW because of the words and
    // not because the link was dead.
    ASSERT_TRUE(backend->deviceRegistry->SetConnectionPinReading(0, 5, "HIGH").HasValue());
    EXPECT_TRUE(WaitFor([&] { return Call(*backend, "ReadSourceState", fmt::format("[{}]", source)) == R"("HIGH")"; }));
}

TEST_F(ExternalLinks, AVanishedBoardBreaksNothing)
{
    auto const gone = Board();
    auto const clock = Board();
    auto const source = CallForId(*backend, "CreateSource");
    auto const node = CallForId(*backend, "CreateNode");
    auto const output = CallForId(*backend, "CreateOutput");
    EXPECT_EQ(Call(*backend, "AttachNodeToOutput", fmt::format("[{}, {}]", node, source)), "null");
    EXPECT_EQ(Call(*backend, "AttachNodeToInput", fmt::format("[{}, {}, 0]", node, output)), "null");
    ASSERT_TRUE(backend->deviceRegistry->SetConnectionPinReading(0, 13, "HIGH").HasValue());
    EXPECT_EQ(Call(*backend, "AssociateExternalSource", fmt::format("[{}, 0, 13]", source)), "null");
    EXPECT_EQ(Call(*backend, "AssociateExternalOutput", fmt::format("[{}, 0, 2]", output)), "null");
    EXPECT_EQ(Call(*backend, "AssociateExternalSource", "[1000, 1, 0]"), "null");
    // Both links have worked once before the board goes: the reading set the source HIGH and the
    // output was written.
    AwaitCommand(*gone, "WRITE 2 HIGH");

    backend->deviceRegistry->RemoveConnection(0);
    auto const ticks = CountOf(clock->Messages(), "READ 0");
    // Source and output are still linked to board 0, so these three ticks go on polling with the
    // board gone.
    AwaitCommand(*clock, "READ 0", ticks + 3);
    // The source keeps the last level it was given; losing the board does not reset it.
    EXPECT_EQ(Call(*backend, "ReadSourceState", fmt::format("[{}]", source)), R"("HIGH")");
    // The remaining board keeps its id 1 and is not renumbered to 0.
    EXPECT_EQ(Call(*backend, "ListConnectedDevices"), R"({"1":{}})");
}

TEST_F(ExternalLinks, ListConnectedDevicesNamesEachOpenBoardWithItsMetadata)
{
    Board();
    Board();
    Board();
    auto& registry = *backend->deviceRegistry;
    ASSERT_TRUE(registry.SetConnectionMetadata(0, "Name", "Placa A").HasValue());
    // Set after Name but expected before it: the answer does not list the keys in the order they
    // were set.
    ASSERT_TRUE(registry.SetConnectionMetadata(0, "GPIO", "2,13").HasValue());
    ASSERT_TRUE(registry.SetConnectionMetadata(1, "Name", "Placa B").HasValue());
    // The board is left out with its metadata, and the third board, which has none, stays listed
    // under its id 2 with an empty object.
    registry.RemoveConnection(1);
    EXPECT_EQ(Call(*backend, "ListConnectedDevices"), R"({"0":{"GPIO":"2,13","Name":"Placa A"},"2":{}})");
}

TEST_F(ExternalLinks, RequestDevicePinReadingSendsAReadRequest)
{
    auto const board = Board();
    // Index 15 is RequestDevicePinReading. It needs no association and sends no MODE, so the READ
    // is all that the board receives.
    EXPECT_EQ(Dispatch(*backend, 15, "[0, 13]").Value(), "null");
    EXPECT_EQ(Dispatch(*backend, 15, "[5, 13]").Value(), "null"); // no such board: ignored
    EXPECT_THAT(board->Messages(), ElementsAre("READ 13"));
}

TEST(ExternalLinksOverWebSocket, ABoardDrivesASourceAndFollowsAnOutput)
{
    auto backend = NewBackend();
    auto handler = devicelink::NewDeviceSocketHandler(backend->deviceRegistry, std::make_shared<devicelink::testing::DiscardLog>());
    // Port 0 lets the system pick a free port, which BoundPort gives to the board below.
    devicelink::DeviceServer server("127.0.0.1:0", handler);
    ASSERT_TRUE(server.Listen().HasValue());
    // Serve keeps its thread busy until Shutdown, so it cannot run on the test's own thread.
    // Listen has already succeeded, so the port is bound before the board connects.
    std::thread serving([&] { (void)server.Serve(); });

    // A board played over a real WebSocket connection to a real device server on loopback.
    {
        devicelink::testing::TestBoard board(server.BoundPort());
        board.SendText("META Name:Placa");
        board.SendText("READING 13:HIGH");
        // The texts arrive on the server's side in their own time. Waiting for the metadata makes
        // sure that the board is registered as connection 0 before the calls below name it.
        ASSERT_TRUE(WaitFor([&] { return Call(*backend, "ListConnectedDevices") == R"({"0":{"Name":"Placa"}})"; }));

        auto const source = CallForId(*backend, "CreateSource");
        auto const node = CallForId(*backend, "CreateNode");
        auto const output = CallForId(*backend, "CreateOutput");
        EXPECT_EQ(Call(*backend, "AttachNodeToOutput", fmt::format("[{}, {}]", node, source)), "null");
        EXPECT_EQ(Call(*backend, "AttachNodeToInput", fmt::format("[{}, {}, 0]", node, output)), "null");
        EXPECT_EQ(Call(*backend, "AssociateExternalOutput", fmt::format("[{}, 0, 2]", output)), "null");
        EXPECT_EQ(board.Read().Value(), "MODE 2 OUT");
        // Until the source follows the pin, the output is LOW and written as such.
        EXPECT_EQ(Call(*backend, "AssociateExternalSource", fmt::format("[{}, 0, 13]", source)), "null");
        std::string message;
        // The output is linked first, so any number of ticks, even none, may write its LOW before
        // the source's MODE arrives.
        while ((message = board.Read().Value()) != "MODE 13 IN")
            EXPECT_EQ(message, "WRITE 2 LOW");
        // The output pass of a tick whose source pass came before the association may still write LOW.
        message = board.Read().Value();
        if (message == "WRITE 2 LOW")
            message = board.Read().Value();
        EXPECT_EQ(message, "READ 13");
        // The tick that sent the READ also applied the stored HIGH, so its output pass already
        // writes the new level.
        EXPECT_EQ(board.Read().Value(), "WRITE 2 HIGH");
        board.Close();
    }

    // Closing the socket has to take the board out of the registry without any call from the page.
    ASSERT_TRUE(WaitFor([&] { return Call(*backend, "ListConnectedDevices") == "{}"; }));
    // Shutdown ends Serve so that the join can return; destroying a std::thread that is still
    // joinable would end the program.
    server.Shutdown();
    serving.join();
}

} // namespace
} // namespace zintorel::app
