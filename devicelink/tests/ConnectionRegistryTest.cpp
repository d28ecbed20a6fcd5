/*
 * Checks the connection registry through its interface alone, with no network. Tests that never
 * write register a null socket; those that send commands register a RecordingSocket and keep a
 * shared pointer to it, so they can look at what the registry wrote. Each test builds a registry
 * of its own, so ids start from 0 each time.
 */
#include <devicelink/ConnectionRegistry.h>
#include <devicelink/LinkErrors.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zintorel::devicelink {
namespace {

using ::testing::UnorderedElementsAre;

// Records what is written on it, and fails on demand.
class RecordingSocket final : public DeviceSocket {
public:
    // A failing write returns before it records, so `written` holds just the texts whose write
    // succeeded.
    Status WriteMessage(std::string_view text) override
    {
        if (failWrites)
            return Error { std::string(ErrorKind::WriteFailed), "broken pipe" };
        written.emplace_back(text);
        return {};
    }

    std::vector<std::string> written;
    bool failWrites { false };
};

TEST(ConnectionRegistry, HandsOutIdsFromZeroAndNeverReusesThem)
{
    auto registry = NewConnectionRegistry();
    EXPECT_TRUE(registry->ListConnectionIds().empty());
    EXPECT_EQ(registry->AddConnection(nullptr), 0);
    EXPECT_EQ(registry->AddConnection(nullptr), 1);
    // Id 0 is free again after this, yet the next connection must get 2. Reusing 0 would let a
    // caller that still holds the old id reach a different board.
    registry->RemoveConnection(0);
    EXPECT_EQ(registry->AddConnection(nullptr), 2);
    // The matcher ignores order, so the test does not fix the order in which ids are listed.
    EXPECT_THAT(registry->ListConnectionIds(), UnorderedElementsAre(1, 2));

    // Removing an id that no record has changes nothing.
    registry->RemoveConnection(5);
    EXPECT_THAT(registry->ListConnectionIds(), UnorderedElementsAre(1, 2));
}

TEST(ConnectionRegistry, StoresMetadataAndReadingsReplacingEarlierValues)
{
    auto registry = NewConnectionRegistry();
    auto id = registry->AddConnection(nullptr);
    // A new connection has an empty map, which is a value and not an error; that sets it apart
    // from an unknown id.
    ASSERT_TRUE(registry->GetConnectionMetadata(id).HasValue());
    EXPECT_TRUE(registry->GetConnectionMetadata(id).Value().empty());

    ASSERT_TRUE(registry->SetConnectionMetadata(id, "Name", "A").HasValue());
    ASSERT_TRUE(registry->SetConnectionMetadata(id, "Name", "B").HasValue());
    EXPECT_EQ(registry->GetConnectionMetadata(id).Value(), (DeviceMetadata { { "Name", "B" } }));

    ASSERT_TRUE(registry->SetConnectionPinReading(id, 13, "LOW").HasValue());
    ASSERT_TRUE(registry->SetConnectionPinReading(id, 13, "HIGH").HasValue());
    // Pins are signed keys with no lower bound at 0: -1 is stored beside 13.
    ASSERT_TRUE(registry->SetConnectionPinReading(id, -1, "LOW").HasValue());
    EXPECT_EQ(registry->GetConnectionPinReadings(id).Value(), (PinReadings { { -1, "LOW" }, { 13, "HIGH" } }));
}

TEST(ConnectionRegistry, HandsOutCopies)
{
    auto registry = NewConnectionRegistry();
    auto id = registry->AddConnection(nullptr);
    ASSERT_TRUE(registry->SetConnectionMetadata(id, "Name", "Lab").HasValue());
    ASSERT_TRUE(registry->SetConnectionPinReading(id, 1, "HIGH").HasValue());

    // Taken before the changes below. If one of these referred to the registry's own data, pin 2,
    // the GPIO entry or id 1 would show up in it.
    auto metadata = registry->GetConnectionMetadata(id).Value();
    auto readings = registry->GetConnectionPinReadings(id).Value();
    auto ids = registry->ListConnectionIds();

    ASSERT_TRUE(registry->SetConnectionPinReading(id, 2, "LOW").HasValue());
    ASSERT_TRUE(registry->SetConnectionMetadata(id, "GPIO", "1,2").HasValue());
    registry->AddConnection(nullptr);
    EXPECT_EQ(readings, (PinReadings { { 1, "HIGH" } }));
    EXPECT_EQ(metadata, (DeviceMetadata { { "Name", "Lab" } }));
    EXPECT_EQ(ids, (std::vector<ConnectionId> { 0 }));

    // The other direction: writing to a copy must not reach the registry, which still has to
    // answer "Lab" and "HIGH".
    metadata["Name"] = "changed";
    readings[1] = "LOW";
    EXPECT_EQ(registry->GetConnectionMetadata(id).Value().at("Name"), "Lab");
    EXPECT_EQ(registry->GetConnectionPinReadings(id).Value().at(1), "HIGH");
}

TEST(ConnectionRegistry, EveryOperationOnAnUnknownIdFailsWithThatId)
{
    auto registry = NewConnectionRegistry();
    // With id 0 present, the failures below come from looking up 7 and not from the registry being
    // empty.
    registry->AddConnection(nullptr);

    // Both pin and command text contain 13 where they can, so that the check on the message below
    // would notice either leaking into the error.
    std::vector<Error> errors {
        registry->GetConnection(7).GetError(),
        registry->GetConnectionMetadata(7).GetError(),
        registry->GetConnectionPinReadings(7).GetError(),
        registry->SetConnectionMetadata(7, "Name", "x").GetError(),
        registry->SetConnectionPinReading(7, 13, "HIGH").GetError(),
        registry->SendCommand(7, "READ 13").GetError(),
    };
    for (auto const& error : errors) {
        EXPECT_EQ(error.kind, ErrorKind::ConnectionNotFound) << error.Render();
        EXPECT_EQ(error.Field("ConnectionId"), 7) << error.Render();
        EXPECT_THAT(error.message, ::testing::HasSubstr("7"));
        // The pin is not part of the error.
        EXPECT_THAT(error.message, ::testing::Not(::testing::HasSubstr("13")));
    }
    // The failed metadata write for 7 must not have landed on the one connection that exists.
    EXPECT_EQ(registry->GetConnectionMetadata(0).Value(), DeviceMetadata {});
}

TEST(ConnectionRegistry, SendCommandWritesTheTextUnchangedOnItsOwnConnection)
{
    auto registry = NewConnectionRegistry();
    auto first = std::make_shared<RecordingSocket>();
    auto second = std::make_shared<RecordingSocket>();
    auto firstId = registry->AddConnection(first);
    auto secondId = registry->AddConnection(second);

    // The commands go out in the opposite order to registration, and with different texts, so a
    // mix-up of the two sockets would show in `written`.
    ASSERT_TRUE(registry->SendCommand(secondId, "MODE 13 IN").HasValue());
    ASSERT_TRUE(registry->SendCommand(firstId, "WRITE -2 HIGH").HasValue());
    EXPECT_EQ(first->written, (std::vector<std::string> { "WRITE -2 HIGH" }));
    EXPECT_EQ(second->written, (std::vector<std::string> { "MODE 13 IN" }));
    // Compares pointers: the registry returns the very socket it was given.
    EXPECT_EQ(registry->GetConnection(firstId).Value(), first);

    // A removed connection gets nothing: the lookup error comes back unwrapped.
    registry->RemoveConnection(firstId);
    auto removed = registry->SendCommand(firstId, "READ 1");
    ASSERT_TRUE(removed.HasError());
    EXPECT_EQ(removed.GetError().kind, ErrorKind::ConnectionNotFound);
    // The test's own shared pointer keeps the socket alive after removal, so it can still be
    // asked; its one entry is the earlier WRITE.
    EXPECT_EQ(first->written.size(), 1u);
}

TEST(ConnectionRegistry, AFailedWriteIsReportedAndKeepsTheRecord)
{
    auto registry = NewConnectionRegistry();
    auto socket = std::make_shared<RecordingSocket>();
    socket->failWrites = true;
    auto id = registry->AddConnection(socket);

    auto sent = registry->SendCommand(id, "READ 4");
    ASSERT_TRUE(sent.HasError());
    // The socket fails with WriteFailed, but the caller sees CommandWriteFailed with the
    // connection's id added and the socket's reason kept in the message. A caller can thus tell a
    // failed write from an unknown id by the kind.
    EXPECT_EQ(sent.GetError().kind, ErrorKind::CommandWriteFailed);
    EXPECT_EQ(sent.GetError().Field("ConnectionId"), id);
    EXPECT_THAT(sent.GetError().message, ::testing::HasSubstr("broken pipe"));
    // Sending does not remove the connection, even when the write fails; that takes a separate
    // RemoveConnection.
    EXPECT_THAT(registry->ListConnectionIds(), UnorderedElementsAre(id));
}

} // namespace
} // namespace zintorel::devicelink
