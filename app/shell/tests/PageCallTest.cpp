/*
 * Pins the text forms that calls, waits and answers take as messages. A message splits at newlines
 * into call lines, and each line decodes to a signed index and the untouched text after its tab.
 * Answers go back as 0 with the result's JSON or 1 with the error text as a JSON string.
 */
#include <shell/PageCall.h>
#include <shell/ShellErrors.h>

#include <gtest/gtest.h>

using namespace zintorel;
using namespace zintorel::shell;

TEST(PageCallTest, SplitsAMessageIntoItsCallsAndPassesArgumentsOnAsTheyCame)
{
    auto lines = SplitCallLines("12\t[3,\"HIGH\",{\"a\":[1.5]}]\n8\tnull\n-1\t\"text\"");
    ASSERT_EQ(lines.size(), 3u);

    auto call = DecodePageCall(lines[0]);
    ASSERT_TRUE(call.HasValue()) << call.GetError().message;
    EXPECT_EQ(call.Value().index, 12);
    EXPECT_EQ(call.Value().argumentsJson, R"([3,"HIGH",{"a":[1.5]}])");
    EXPECT_EQ(DecodePageCall(lines[1]).Value().argumentsJson, "null");
    // The dispatcher judges the arguments; an index out of the table is its to refuse too.
    auto other = DecodePageCall(lines[2]);
    ASSERT_TRUE(other.HasValue());
    EXPECT_EQ(other.Value().index, -1);
    EXPECT_EQ(other.Value().argumentsJson, R"("text")");

    // The lowest signed 64-bit value still decodes; one above the highest is refused in the next
    // test.
    EXPECT_EQ(DecodePageCall("-9223372036854775808\t[]").Value().index, INT64_MIN);
    // An empty message still gives one line, the empty one, which DecodePageCall refuses.
    EXPECT_EQ(SplitCallLines("").size(), 1u);
}

TEST(PageCallTest, RefusesLinesThatNameNoCall)
{
    // 18446744073709551615 would turn into -1 if narrowed to 64 signed bits, and -1 is an index
    // that decodes, so it has to fail here.
    for (auto line : { "", "not json", "8", "8 []", "\t[]", "\"8\"\t[]", "8.5\t[]", "1e3\t[]", "08\t[]", "+8\t[]", "-\t[]",
             " 8\t[]", "9223372036854775808\t[]", "18446744073709551615\t[]", "null\t[]" }) {
        auto call = DecodePageCall(line);
        ASSERT_TRUE(call.HasError()) << line;
        EXPECT_EQ(call.GetError().kind, ErrorKind::BadCall) << line;
    }
}

TEST(PageCallTest, ReadsWaitMessagesOnly)
{
    EXPECT_EQ(DecodeWaitMessage("wait 0"), 0u);
    EXPECT_EQ(DecodeWaitMessage("wait 18446744073709551615"), UINT64_MAX);
    // The number one past UINT64_MAX must give no value rather than wrap to 0, itself a valid wait
    // number.
    for (auto message : { "wait", "wait ", "wait -1", "wait 1 ", "wait x", "wait 18446744073709551616", "12\t[]", "Wait 1" })
        EXPECT_FALSE(DecodeWaitMessage(message).has_value()) << message;
}

TEST(PageCallTest, EncodesResultsAndErrorTexts)
{
    auto encoded = [](Result<std::string> const& result) {
        std::string answers;
        AppendCallAnswer(answers, result);
        return answers;
    };
    EXPECT_EQ(encoded(std::string(R"("LOW")")), R"(0,"LOW")");
    EXPECT_EQ(encoded(std::string("null")), "0,null");
    // An empty success becomes null, since nothing after the comma would be no JSON.
    EXPECT_EQ(encoded(std::string()), "0,null");
    EXPECT_EQ(encoded(Error { "X", "node \"7\" \\ not found" }), R"(1,"node \"7\" \\ not found")");
    // Text that is no valid UTF-8 still gives a well-formed answer.
    EXPECT_EQ(encoded(Error { "X", "bad \xff byte" }), "1,\"bad \xEF\xBF\xBD byte\"");
    EXPECT_EQ(EncodeWaitAnswer(std::string("{}")), "[0,{}]");
    EXPECT_EQ(EncodeWaitAnswer(Error { "X", "cancelled" }), R"([1,"cancelled"])");
}
