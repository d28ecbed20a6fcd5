/*
 * Checks the registry that keeps sources, gates, readers and nodes under numeric ids, through its
 * register, look-up and unregister calls. Each test builds a registry of its own, so no state
 * passes between tests. Elements are made with a null simulator, because here they are only
 * stored, compared and asked for their ids. Refusals are judged by the error's kind, and in places
 * by its fields and the entries left behind.
 */
#include <engine/ElementRegistry.h>
#include <engine/EngineErrors.h>
#include <engine/GateKinds.h>
#include <engine/Node.h>
#include <engine/OutputReader.h>
#include <engine/Source.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zintorel::engine {
namespace {

// Returns the ids in the order of the entries, unsorted, so comparing the result with a list also
// checks position.
std::vector<std::int64_t> SourceIds(ElementRegistry& registry)
{
    std::vector<std::int64_t> ids;
    for (auto const& entry : registry.SourceEntries())
        ids.push_back(entry.id);
    return ids;
}

TEST(ElementRegistryTest, DuplicateIdCarriesTheIdAndKeepsOneEntry)
{
    ElementRegistry registry;
    ASSERT_TRUE(registry.RegisterSource(7, std::make_shared<Source>(7, nullptr)));
    // The second source is a different object with id 8, so only the registration id 7 can clash,
    // and the 7 looked for in the message cannot come from the element's own id.
    auto const status = registry.RegisterSource(7, std::make_shared<Source>(8, nullptr));
    // ASSERT ends the test here, since GetError below needs a status that holds an error.
    ASSERT_TRUE(status.HasError());
    EXPECT_EQ(status.GetError().kind, ErrorKind::SourceIdTaken);
    EXPECT_EQ(status.GetError().Field(ErrorFieldName::Id), 7);
    EXPECT_NE(status.GetError().message.find('7'), std::string::npos);
    EXPECT_EQ(SourceIds(registry), std::vector<std::int64_t>({ 7 }));
}

TEST(ElementRegistryTest, DuplicateElementCarriesNoValue)
{
    ElementRegistry registry;
    auto source = std::make_shared<Source>(1, nullptr);
    ASSERT_TRUE(registry.RegisterSource(1, source));
    // Id 2 is free, so the repeated element is the only ground for refusal.
    auto const status = registry.RegisterSource(2, source);
    ASSERT_TRUE(status.HasError());
    EXPECT_EQ(status.GetError().kind, ErrorKind::SourceAlreadyRegistered);
    EXPECT_TRUE(status.GetError().fields.empty());
}

// Pins which error wins when a registration clashes twice. For id 2 with element a, entry 1
// already matches by element before entry 2 could match by id; a look-up of ids ahead of elements
// would report NodeIdTaken instead.
TEST(ElementRegistryTest, FirstMatchingEntryDecidesAndWithinOneEntryTheIdComesFirst)
{
    ElementRegistry registry;
    auto a = std::make_shared<Node>(1, nullptr);
    auto b = std::make_shared<Node>(2, nullptr);
    ASSERT_TRUE(registry.RegisterNode(1, a, 100));
    ASSERT_TRUE(registry.RegisterNode(2, b, 200));

    // a is held by the first entry, id 2 by the second: the element error.
    auto const elementFirst = registry.RegisterNode(2, a, 300);
    ASSERT_TRUE(elementFirst.HasError());
    EXPECT_EQ(elementFirst.GetError().kind, ErrorKind::NodeAlreadyRegistered);

    // One entry matches in both ways: the id error.
    auto const both = registry.RegisterNode(1, a, 300);
    ASSERT_TRUE(both.HasError());
    EXPECT_EQ(both.GetError().kind, ErrorKind::NodeIdTaken);
    EXPECT_EQ(both.GetError().Field(ErrorFieldName::Id), 1);
    // Neither refusal added an entry.
    EXPECT_EQ(registry.NodeEntries().size(), 2u);
}

TEST(ElementRegistryTest, EachKindHasItsOwnListAndErrors)
{
    ElementRegistry registry;
    auto source = std::make_shared<Source>(5, nullptr);
    auto gate = NewAndGate(nullptr, 5);
    auto reader = std::make_shared<OutputReader>(nullptr, 5);
    auto node = std::make_shared<Node>(5, nullptr);
    // All four kinds use id 5, which succeeds only if ids are unique per kind and not across the
    // registry.
    EXPECT_TRUE(registry.RegisterSource(5, source));
    EXPECT_TRUE(registry.RegisterLogicGate(5, gate));
    EXPECT_TRUE(registry.RegisterOutputReader(5, reader));
    EXPECT_TRUE(registry.RegisterNode(5, node, 6));
    EXPECT_EQ(registry.GetSource(5), source);
    EXPECT_EQ(registry.GetLogicGate(5), gate);
    EXPECT_EQ(registry.GetOutputReader(5), reader);
    EXPECT_EQ(registry.GetNode(5), node);
    EXPECT_EQ(registry.GetSource(6), nullptr);

    struct Case {
        Status status;
        std::string_view kind;
    };
    // Three rows put a new element under the taken id 5, three put a registered element under the
    // free id 9, and four remove elements that were never registered. The taken id of a source is
    // covered by the first test.
    Case const cases[] {
        { registry.RegisterLogicGate(5, NewOrGate(nullptr, 9)), ErrorKind::LogicGateIdTaken },
        { registry.RegisterOutputReader(5, std::make_shared<OutputReader>(nullptr, 9)), ErrorKind::OutputReaderIdTaken },
        { registry.RegisterNode(5, std::make_shared<Node>(9, nullptr), 9), ErrorKind::NodeIdTaken },
        { registry.RegisterLogicGate(9, gate), ErrorKind::LogicGateAlreadyRegistered },
        { registry.RegisterOutputReader(9, reader), ErrorKind::OutputReaderAlreadyRegistered },
        { registry.RegisterSource(9, source), ErrorKind::SourceAlreadyRegistered },
        { registry.UnregisterSource(Source(1, nullptr)), ErrorKind::SourceNotRegistered },
        { registry.UnregisterLogicGate(*NewXorGate(nullptr, 1)), ErrorKind::LogicGateNotRegistered },
        { registry.UnregisterOutputReader(OutputReader(nullptr, 1)), ErrorKind::OutputReaderNotRegistered },
        { registry.UnregisterNode(Node(1, nullptr)), ErrorKind::NodeNotRegistered },
    };
    for (auto const& c : cases) {
        // The expected kind is printed to tell which row failed.
        ASSERT_TRUE(c.status.HasError()) << c.kind;
        EXPECT_EQ(c.status.GetError().kind, c.kind);
    }
}

TEST(ElementRegistryTest, RemovalMovesTheLastEntryIntoTheFreedPlace)
{
    ElementRegistry registry;
    // The test keeps its own pointers, so a can still be passed after the registry has dropped it.
    auto a = std::make_shared<Source>(1, nullptr);
    auto b = std::make_shared<Source>(2, nullptr);
    auto c = std::make_shared<Source>(3, nullptr);
    ASSERT_TRUE(registry.RegisterSource(1, a));
    ASSERT_TRUE(registry.RegisterSource(2, b));
    ASSERT_TRUE(registry.RegisterSource(3, c));

    ASSERT_TRUE(registry.UnregisterSource(*a));
    // The entries were 1, 2, 3; removing the first puts 3 in its place, giving 3, 2 where an
    // order-keeping erase would give 2, 3.
    EXPECT_EQ(SourceIds(registry), std::vector<std::int64_t>({ 3, 2 }));

    auto const again = registry.UnregisterSource(*a);
    ASSERT_TRUE(again.HasError());
    EXPECT_EQ(again.GetError().kind, ErrorKind::SourceNotRegistered);
    // A refused removal must not move any entry.
    EXPECT_EQ(SourceIds(registry), std::vector<std::int64_t>({ 3, 2 }));
    EXPECT_EQ(registry.GetSource(1), nullptr);

    // Removing the last entry simply drops it.
    ASSERT_TRUE(registry.UnregisterSource(*b));
    EXPECT_EQ(SourceIds(registry), std::vector<std::int64_t>({ 3 }));
    // A freed id can be registered again.
    EXPECT_TRUE(registry.RegisterSource(1, a));
}

} // namespace
} // namespace zintorel::engine
