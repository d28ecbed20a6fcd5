/*
 * Pins down how device messages are parsed by handing raw text straight to the handler and
 * comparing what ends up in the registry. The handler and the test share one registry, so no
 * server or socket takes part. The behaviour lives in a table of cases, and each runs as a test of
 * its own with a new registry.
 */
#include <devicelink/ConnectionRegistry.h>
#include <devicelink/DeviceSocketHandler.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zintorel::devicelink {
namespace {

// Messages are delivered in order to one connection. The two maps are its whole expected content
// afterwards, so leaving both empty states that the messages must be ignored.
struct MessageCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    std::string name;
    std::vector<std::string> messages;
    DeviceMetadata metadata;
    PinReadings readings;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MessageCase. Failures then show the case's name.
void PrintTo(MessageCase const& messageCase, std::ostream* out)
{
    *out << messageCase.name;
}

class DeviceMessage : public ::testing::TestWithParam<MessageCase> { };

TEST_P(DeviceMessage, StoresWhatTheMessagesAnnounce)
{
    auto const& messageCase = GetParam();
    auto registry = NewConnectionRegistry();
    auto handler = NewDeviceSocketHandler(registry, nullptr);
    // This connection takes id 0 and gets no messages; it is there to catch a handler that stores
    // under the wrong id. The messages go to id 1.
    registry->AddConnection(nullptr);
    auto id = registry->AddConnection(nullptr);

    for (auto const& message : messageCase.messages)
        handler->handleDeviceMessage(id, message);

    // Whole maps are compared, so an extra entry fails the test just as a missing one does.
    EXPECT_EQ(registry->GetConnectionMetadata(id).Value(), messageCase.metadata);
    EXPECT_EQ(registry->GetConnectionPinReadings(id).Value(), messageCase.readings);
    // Nothing lands on another connection.
    EXPECT_TRUE(registry->GetConnectionMetadata(0).Value().empty());
    EXPECT_TRUE(registry->GetConnectionPinReadings(0).Value().empty());
}

// Outer spaces are trimmed, but tabs and line feeds are not. The prefix is case-sensitive and
// includes one space. The rest is split at colons and the second piece is the value: "READING
// 4:1:2" stores "1" for pin 4. A pin is a decimal signed 64-bit number with at most one sign, so
// "013" is 13, and 9223372036854775808, one past the maximum, is dropped and not clamped.
// ZeroBytesKept passes explicit lengths because a string built from a plain literal would end at
// the first zero byte.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceMessage,
    ::testing::Values(
        MessageCase { "MetadataWithBlanksAround", { "  META Name:Lab  " }, { { "Name", "Lab" } }, {} },
        MessageCase { "MetadataKeepsOnlyTheSecondPiece", { "META Name:Lab:2" }, { { "Name", "Lab" } }, {} },
        MessageCase { "MetadataEmptyValue", { "META Name:" }, { { "Name", "" } }, {} },
        MessageCase { "MetadataEmptyKey", { "META :x" }, { { "", "x" } }, {} },
        MessageCase { "MetadataInnerBlanksKept", { "META  Board name : A B " }, { { " Board name ", " A B" } }, {} },
        MessageCase { "MetadataWithoutColonIgnoredThenNextStored", { "META Name", "META GPIO:2,4,13" },
            { { "GPIO", "2,4,13" } }, {} },
        MessageCase { "MetadataLowerCaseIgnored", { "meta Name:Lab" }, {}, {} },
        MessageCase { "MetadataAfterTabIgnored", { "\tMETA Name:Lab" }, {}, {} },
        MessageCase { "MetadataPrefixWithoutBlankIgnored", { "METAName:Lab" }, {}, {} },
        MessageCase { "MetadataLineFeedKept", { "META Name:Lab\n" }, { { "Name", "Lab\n" } }, {} },
        MessageCase { "MetadataLaterValueReplaces", { "META Name:A", "META Name:B" }, { { "Name", "B" } }, {} },
        MessageCase { "Reading", { "READING 13:HIGH" }, {}, { { 13, "HIGH" } } },
        MessageCase { "ReadingWithBlanksAround", { "   READING 13:LOW " }, {}, { { 13, "LOW" } } },
        MessageCase { "ReadingPlusSign", { "READING +13:HIGH" }, {}, { { 13, "HIGH" } } },
        MessageCase { "ReadingLeadingZero", { "READING 013:HIGH" }, {}, { { 13, "HIGH" } } },
        MessageCase { "ReadingNegativePin", { "READING -1:LOW" }, {}, { { -1, "LOW" } } },
        MessageCase { "ReadingExtremePins", { "READING 9223372036854775807:HIGH", "READING -9223372036854775808:LOW" },
            {}, { { INT64_MAX, "HIGH" }, { INT64_MIN, "LOW" } } },
        MessageCase { "ReadingPinOutOfRange", { "READING 9223372036854775808:HIGH", "READING -9223372036854775809:LOW" },
            {}, {} },
        MessageCase { "ReadingBlankBeforePin", { "READING  13:HIGH" }, {}, {} },
        MessageCase { "ReadingPinNotANumber", { "READING x:HIGH", "READING 1x:HIGH", "READING 0x1:HIGH", "READING 1.5:HIGH" },
            {}, {} },
        MessageCase { "ReadingSignsAlone", { "READING +:HIGH", "READING -:HIGH", "READING +-1:HIGH", "READING --1:HIGH", "READING :HIGH" },
            {}, {} },
        MessageCase { "ReadingWithoutColon", { "READING 13" }, {}, {} },
        MessageCase { "ReadingAnyTextKept", { "READING 2:high", "READING 3:", "READING 4:1:2" }, {},
            { { 2, "high" }, { 3, "" }, { 4, "1" } } },
        MessageCase { "ReadingLineFeedKept", { "READING 13:HIGH\n" }, {}, { { 13, "HIGH\n" } } },
        MessageCase { "ReadingTrailingCarriageReturnKept", { "READING 13:HIGH\r\n" }, {}, { { 13, "HIGH\r\n" } } },
        MessageCase { "ReadingsOfDifferentPinsSideBySide", { "READING 1:HIGH", "READING 2:LOW", "READING 1:LOW" }, {},
            { { 1, "LOW" }, { 2, "LOW" } } },
        MessageCase { "ReadingLowerCasePrefixIgnored", { "reading 13:HIGH" }, {}, {} },
        MessageCase { "EmptyAndBlankMessagesChangeNothing", { "", " ", "        " }, {}, {} },
        MessageCase { "UnknownMessagesIgnored", { "HELLO", "META", "READING", "READ 13", "MODE 13 IN" }, {}, {} },
        MessageCase { "ZeroBytesKept", { std::string("META N\0me:v\0l", 13) }, { { std::string("N\0me", 4), std::string("v\0l", 3) } },
            {} }),
    [](auto const& info) { return info.param.name; });

} // namespace
} // namespace zintorel::devicelink
