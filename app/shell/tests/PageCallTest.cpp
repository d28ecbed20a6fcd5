#include <shell/PageCall.h>

#include <gtest/gtest.h>

using namespace zintorel;
using namespace zintorel::shell;

TEST(PageCallTest, DecodesIndexAndPassesArgumentsOn)
{
    auto call = DecodePageCall(R"({"index":12,"args":[3, "HIGH", {"a":[1.5]}]})");
    ASSERT_TRUE(call.HasValue()) << call.GetError().message;
    EXPECT_EQ(call.Value().index, 12);
    EXPECT_EQ(call.Value().argumentsJson, R"([3,"HIGH",{"a":[1.5]}])");

    auto noArguments = DecodePageCall(R"({"index":8})");
    ASSERT_TRUE(noArguments.HasValue());
    EXPECT_EQ(noArguments.Value().argumentsJson, "null");

    // The dispatcher judges the arguments; an index out of the table is its to refuse too.
    auto other = DecodePageCall(R"({"index":-1,"args":"text"})");
    ASSERT_TRUE(other.HasValue());
    EXPECT_EQ(other.Value().index, -1);
    EXPECT_EQ(other.Value().argumentsJson, R"("text")");
}

TEST(PageCallTest, RefusesMessagesThatNameNoCall)
{
    for (auto message : { "", "not json", "[8, []]", "null", R"({"args":[]})", R"({"index":"8","args":[]})",
             R"({"index":8.5,"args":[]})", R"({"index":1e300,"args":[]})", R"({"index":18446744073709551615})",
             R"({"index":8,"args":[]} trailing)" }) {
        auto call = DecodePageCall(message);
        ASSERT_TRUE(call.HasError()) << message;
        EXPECT_EQ(call.GetError().kind, "BadCall") << message;
    }
}

TEST(PageCallTest, EncodesResultsAndErrorTexts)
{
    EXPECT_EQ(EncodeCallAnswer(std::string(R"("LOW")")), R"({"result":"LOW"})");
    EXPECT_EQ(EncodeCallAnswer(std::string("null")), R"({"result":null})");
    EXPECT_EQ(EncodeCallAnswer(std::string()), R"({"result":null})");
    EXPECT_EQ(EncodeCallAnswer(Error { "X", "node \"7\" \\ not found" }), R"({"error":"node \"7\" \\ not found"})");
    // Text that is no valid UTF-8 still gives a well-formed answer.
    EXPECT_EQ(EncodeCallAnswer(Error { "X", "bad \xff byte" }), "{\"error\":\"bad \xEF\xBF\xBD byte\"}");
}
