#include <circuitfile/CircuitFileCodec.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace zintorel::circuitfile {
namespace {

using ::testing::HasSubstr;

CircuitFile Decoded(std::string_view document)
{
    auto decoded = DecodeCircuitFile(document);
    EXPECT_TRUE(decoded.HasValue()) << document << ": " << (decoded.HasError() ? decoded.GetError().message : "");
    return decoded.HasValue() ? decoded.Value() : CircuitFile {};
}

std::string Reencoded(std::string_view document)
{
    auto encoded = EncodeCircuitFile(Decoded(document));
    EXPECT_TRUE(encoded.HasValue());
    return encoded.HasValue() ? encoded.Value() : std::string {};
}

CircuitFile SampleCircuit()
{
    CircuitFile circuit;
    using namespace std::string_literals;
    circuit.circuit_name = "Porta <E> & \"OU\"\t\0\x1f\\ \xE2\x80\xA8 \xC3\xA7"s;
    circuit.nodes = { { "1700000000000--0", std::vector<Point> { { -12.25, 40 }, { 1e-7, 3e21 } } } };
    circuit.components = { { "1700000000000--1", "AND", { 100, -0.0 } }, { "1700000000000--2", "CLOCK_SOURCE", { 0.1, 1.0 / 3 } } };
    circuit.connections = { { "1700000000000--0", "1700000000000--1", "INPUT", 1 } };
    circuit.node_links = { { std::vector<std::string> { "1700000000000--0" } }, std::nullopt };
    return circuit;
}

TEST(CircuitFileDecoder, ReadsBackWhatTheEncoderWrote)
{
    CircuitFile const circuit = SampleCircuit();
    auto const encoded = EncodeCircuitFile(circuit);
    ASSERT_TRUE(encoded.HasValue());
    CircuitFile const decoded = Decoded(encoded.Value());
    EXPECT_EQ(decoded, circuit);
    EXPECT_TRUE(std::signbit((*decoded.components)[0].position.y));
    EXPECT_EQ(Reencoded(encoded.Value()), encoded.Value());
}

TEST(CircuitFileDecoder, DropsUnknownKeysWhateverTheyHold)
{
    EXPECT_EQ(Reencoded(R"({"version":2,"extra":{"deep":[[[{"a":null}]],"x",-0]},"circuit_name":"c",
        "components":[{"id":"a","colour":"red","position":{"x":1,"y":2,"z":3}}]})"),
        R"({"circuit_name":"c","nodes":null,"components":[{"id":"a","type":"","position":{"x":1,"y":2}}],"connections":null,"node_links":null})");
}

TEST(CircuitFileDecoder, MatchesKeysWithoutRegardToCase)
{
    CircuitFile const circuit = Decoded(R"({"CIRCUIT_NAME":"Somador","Nodes":[{"ID":"n","PoInTs":[{"X":1,"Y":2}]}],)"
                                        R"("cOMPONENTS":[{"Id":"c","TYPE":"NOT","Position":{"x":3,"y":4}}],)"
                                        R"("Connections":[{"NODE":"n","Component":"c","Type":"INPUT","INDEX":0}],)"
                                        R"("Node_Links":[["n"]]})");
    EXPECT_EQ(circuit.circuit_name, "Somador");
    ASSERT_TRUE(circuit.nodes && circuit.components && circuit.connections && circuit.node_links);
    EXPECT_EQ((*circuit.nodes)[0], (NodeFileRepr { "n", std::vector<Point> { { 1, 2 } } }));
    EXPECT_EQ((*circuit.components)[0], (ComponentFileRepr { "c", "NOT", { 3, 4 } }));
    EXPECT_EQ((*circuit.connections)[0], (ConnectionFileRepr { "n", "c", "INPUT", 0 }));
    EXPECT_EQ(circuit.node_links->size(), 1u);

    // Case folding is Unicode's: the Kelvin sign is a capital k and the long s a small s. Escaped keys are
    // compared after unescaping.
    CircuitFile const folded = Decoded("{\"NODE_LIN\xE2\x84\xAA\xC5\xBF\":[],\"circuit\\u005fname\":\"e\"}");
    EXPECT_TRUE(folded.node_links.has_value());
    EXPECT_EQ(folded.circuit_name, "e");
    CircuitFile const unrelated = Decoded(R"({"circuit_name ":"x","circuitname":"y","n\u00f3des":[]})");
    EXPECT_EQ(unrelated, CircuitFile {});
}

TEST(CircuitFileDecoder, TheLaterOfTwoKeysForOneFieldWinsWhatever_TheirCase)
{
    EXPECT_EQ(Decoded(R"({"circuit_name":"a","CIRCUIT_NAME":"b"})").circuit_name, "b");
    EXPECT_EQ(Decoded(R"({"CIRCUIT_NAME":"b","circuit_name":"a"})").circuit_name, "a");
    EXPECT_EQ(Decoded(R"({"circuit_name":"a","Circuit_Name":"b","circuit_name":"c","CIRCUIT_NAME":"d","circuit_name":"e"})").circuit_name, "e");

    // The later value replaces the earlier one whole; nothing of the earlier one is merged into it.
    CircuitFile const circuit = Decoded(R"({"components":[{"id":"a","position":{"x":1}},{"id":"b"}],)"
                                        R"("components":[{"id":"c","position":{"x":5},"position":{"y":2}}]})");
    ASSERT_TRUE(circuit.components.has_value());
    EXPECT_EQ(*circuit.components, (std::vector<ComponentFileRepr> { { "c", "", { 0, 2 } } }));
}

TEST(CircuitFileDecoder, NullLeavesAFieldAsItIsAndAMissingKeyLeavesItEmpty)
{
    EXPECT_EQ(Decoded("null"), CircuitFile {});
    EXPECT_EQ(Decoded(" \t\r\nnull \n"), CircuitFile {});
    EXPECT_EQ(Decoded("{}"), CircuitFile {});

    CircuitFile const circuit = Decoded(R"({"circuit_name":"a","circuit_name":null,"nodes":[null,{"id":null,"points":[null]}],)"
                                        R"("components":null,"connections":[{"index":null}],"node_links":[null,[null],[]]})");
    EXPECT_EQ(circuit.circuit_name, "a");
    EXPECT_EQ(circuit.nodes, (std::vector<NodeFileRepr> { {}, { "", std::vector<Point> { Point {} } } }));
    EXPECT_FALSE(circuit.components.has_value());
    EXPECT_EQ(circuit.connections, (std::vector<ConnectionFileRepr> { {} }));
    EXPECT_EQ(circuit.node_links, (std::vector<OptionalList<std::string>> { std::nullopt, std::vector<std::string> { "" }, std::vector<std::string> {} }));
}

TEST(CircuitFileDecoder, ReadsNumbersAsTheirTextSays)
{
    CircuitFile const circuit = Decoded(R"({"components":[{"position":{"x":-0,"y":-0.0}},{"position":{"x":18446744073709551615,"y":1e-400}},)"
                                        R"({"position":{"x":9007199254740993,"y":123456789012345678901234567890}}],)"
                                        R"("connections":[{"index":-9223372036854775808},{"index":9223372036854775807},{"index":-0}]})");
    auto const& components = *circuit.components;
    EXPECT_EQ(components[0].position.x, 0.0);
    EXPECT_TRUE(std::signbit(components[0].position.x));
    EXPECT_TRUE(std::signbit(components[0].position.y));
    EXPECT_EQ(components[1].position.x, 18446744073709551615.0);
    EXPECT_EQ(components[1].position.y, 0.0);
    EXPECT_EQ(components[2].position.x, 9007199254740992.0);
    EXPECT_EQ(components[2].position.y, 1.2345678901234568e29);
    auto const& connections = *circuit.connections;
    EXPECT_EQ(connections[0].index, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(connections[1].index, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(connections[2].index, 0);
}

TEST(CircuitFileDecoder, ReadsInvalidUtf8AndUnpairedSurrogatesAsReplacementCharacters)
{
    CircuitFile const circuit = Decoded("{\"circuit_name\":\"a\xff"
                                        "b\xE2\x82\",\"nodes\":[{\"id\":\"\\ud800\\u0041\\udc00\\ud83d\\ude00\"}]}");
    EXPECT_EQ(circuit.circuit_name, "a\xEF\xBF\xBD"
                                    "b\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ((*circuit.nodes)[0].id, "\xEF\xBF\xBD"
                                      "A\xEF\xBF\xBD\xF0\x9F\x98\x80");
    // The encoder writes such a byte as \ufffd, which reads back as the same character.
    EXPECT_EQ(Reencoded("{\"circuit_name\":\"\xC0\"}"), Reencoded(R"({"circuit_name":"\ufffd"})"));
    // An escaped backslash before a "u" is no escape of a surrogate.
    EXPECT_EQ(Decoded(R"({"circuit_name":"\\ud800"})").circuit_name, "\\ud800");
}

TEST(CircuitFileDecoder, AcceptsOneValueWithWhiteSpaceAroundIt)
{
    EXPECT_EQ(Decoded(" \r\n\t{\"circuit_name\":\"a\"} \r\n\t").circuit_name, "a");
    // A byte order mark before the value is no content.
    EXPECT_EQ(Decoded("\xEF\xBB\xBF{\"circuit_name\":\"a\"}").circuit_name, "a");
}

TEST(CircuitFileDecoder, IgnoresNumbersBeyondTheRangeOfADoubleUnderUnknownKeys)
{
    CircuitFile const circuit = Decoded(R"({"scale":1e400,"history":[-1.5E+999,{"at":123e99999999999999999999}],)"
                                        R"("components":[{"position":{"x":-0,"y":1e-400},"zoom":1e309}]})");
    ASSERT_TRUE(circuit.components.has_value());
    EXPECT_TRUE(std::signbit((*circuit.components)[0].position.x));
    EXPECT_EQ((*circuit.components)[0].position.y, 0.0);
    EXPECT_TRUE(DecodeCircuitFile(R"({"scale":1e400x})").HasError());
}

struct RefusalCase {
    std::string name;
    std::string document;
    std::string message;
};

void PrintTo(RefusalCase const& refusal, std::ostream* out) { *out << refusal.document; }

class Refusals : public ::testing::TestWithParam<RefusalCase> { };

TEST_P(Refusals, FailTheWholeDocument)
{
    auto const decoded = DecodeCircuitFile(GetParam().document);
    ASSERT_TRUE(decoded.HasError()) << GetParam().document;
    EXPECT_EQ(decoded.GetError().kind, ErrorKind::CircuitFileDecodeError);
    EXPECT_THAT(decoded.GetError().message, HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(CircuitFileDecoder, Refusals,
    ::testing::Values(RefusalCase { "IndexAsText", R"({"connections":[{"index":"1"}]})", "connections[0].index must be a signed 64-bit integer, not a text" },
        RefusalCase { "IndexWithFraction", R"({"connections":[{"index":1.5}]})", "connections[0].index must be a signed 64-bit integer" },
        RefusalCase { "IndexWithPoint", R"({"connections":[{"index":1.0}]})", "index must be" },
        RefusalCase { "IndexWithExponent", R"({"connections":[{"index":1e2}]})", "index must be" },
        RefusalCase { "IndexTooLarge", R"({"connections":[{},{"index":9223372036854775808}]})", "connections[1].index must be" },
        RefusalCase { "IndexTooSmall", R"({"connections":[{"index":-9223372036854775809}]})", "index must be" },
        RefusalCase { "IdAsNumber", R"({"nodes":[{"id":1700000000000}]})", "nodes[0].id must be a text, not an integer" },
        RefusalCase { "NameAsBoolean", R"({"circuit_name":true})", "circuit_name must be a text, not a boolean" },
        RefusalCase { "NameAsObject", R"({"circuit_name":{}})", "circuit_name must be a text, not an object" },
        RefusalCase { "ObjectForList", R"({"nodes":{}})", "nodes must be a list, not an object" },
        RefusalCase { "TextForList", R"({"node_links":"a"})", "node_links must be a list" },
        RefusalCase { "TextForInnerList", R"({"node_links":[["a"],"b"]})", "node_links[1] must be a list, not a text" },
        RefusalCase { "NumberInTextList", R"({"node_links":[["a",2]]})", "node_links[0][1] must be a text, not an integer" },
        RefusalCase { "ListForPoint", R"({"components":[{"position":[1,2]}]})", "components[0].position must be an object, not a list" },
        RefusalCase { "TextForCoordinate", R"({"nodes":[{"points":[{"x":1},{"y":"2"}]}]})", "nodes[0].points[1].y must be a number, not a text" },
        RefusalCase { "NumberForRecord", R"({"nodes":[1]})", "nodes[0] must be an object" },
        RefusalCase { "TopLevelList", R"([])", "the circuit must be an object, not a list" },
        RefusalCase { "TopLevelNumber", R"(5)", "the circuit must be an object" },
        RefusalCase { "TopLevelText", R"("circuit")", "the circuit must be an object" },
        RefusalCase { "CoordinateTooLarge", R"({"nodes":[{"points":[{"x":1e400}]}]})", "nodes[0].points[0].x must be a number, not a number beyond" },
        RefusalCase { "IndexTooLargeForADouble", R"({"connections":[{"index":-1E+999}]})", "connections[0].index must be a signed 64-bit integer, not a number beyond" },
        RefusalCase { "TrailingGarbage", R"({"circuit_name":"a"} x)", "not valid JSON" },
        RefusalCase { "SecondValue", R"({}{})", "not valid JSON" }, RefusalCase { "Empty", "", "not valid JSON" },
        RefusalCase { "OnlyWhiteSpace", " \n", "not valid JSON" }, RefusalCase { "Truncated", R"({"nodes":[)", "not valid JSON" },
        RefusalCase { "NulAfterValue", std::string("{}\0x", 4), "not valid JSON" },
        RefusalCase { "NulInText", std::string("{\"circuit_name\":\"a\0\"}", 21), "not valid JSON" },
        RefusalCase { "TrailingComma", R"({"nodes":[],})", "not valid JSON" },
        RefusalCase { "RawControlCharacter", "{\"circuit_name\":\"a\nb\"}", "not valid JSON" },
        RefusalCase { "BadEscape", R"({"circuit_name":"\x41"})", "not valid JSON" },
        RefusalCase { "Comment", R"({} // saved)", "not valid JSON" }),
    [](auto const& info) { return info.param.name; });

TEST(CircuitFileDecoder, ReadsOneElementOfAnArgumentList)
{
    std::string const arguments = R"(["circuito.ztl",{"circuit_name":"a","Circuit_Name":"\ud800","x":[1,{"y":2}]},{"circuit_name":"b"}])";
    auto const second = DecodeCircuitFileElement(arguments, 1);
    ASSERT_TRUE(second.HasValue()) << second.GetError().message;
    EXPECT_EQ(second.Value().circuit_name, "\xEF\xBF\xBD");
    auto const third = DecodeCircuitFileElement(arguments, 2);
    ASSERT_TRUE(third.HasValue());
    EXPECT_EQ(third.Value().circuit_name, "b");

    auto const null = DecodeCircuitFileElement(R"(["a.ztl",null])", 1);
    ASSERT_TRUE(null.HasValue());
    EXPECT_EQ(null.Value(), CircuitFile {});

    auto const missing = DecodeCircuitFileElement(R"(["a.ztl"])", 1);
    ASSERT_TRUE(missing.HasError());
    EXPECT_EQ(missing.GetError().Field("position"), 1);
    EXPECT_TRUE(DecodeCircuitFileElement(R"({"circuit_name":"a"})", 0).HasError());
    EXPECT_TRUE(DecodeCircuitFileElement(R"([{},"x"] [])", 0).HasError());
    auto const wrongKind = DecodeCircuitFileElement(R"([0,{"nodes":{}}])", 1);
    ASSERT_TRUE(wrongKind.HasError());
    EXPECT_THAT(wrongKind.GetError().message, HasSubstr("nodes must be a list"));
    EXPECT_TRUE(DecodeCircuitFileElement(R"([0,[]])", 1).HasError());
}

TEST(CircuitFileDecoder, ReadsKeysInAnyCaseBesideUnknownOnesInsideNestedRecords)
{
    auto const decoded = DecodeCircuitFile(R"({"CIRCUIT_NAME":"a","nodes":[{"id":"n","points":[{"x":-0.0,"y":2}]}],"other":1})");
    ASSERT_TRUE(decoded.HasValue());
    EXPECT_EQ(decoded.Value().circuit_name, "a");
    EXPECT_TRUE(std::signbit((*decoded.Value().nodes)[0].points->at(0).x));
    EXPECT_TRUE(DecodeCircuitFile(R"({"connections":[{"index":0.5}]})").HasError());
}

} // namespace
} // namespace zintorel::circuitfile
