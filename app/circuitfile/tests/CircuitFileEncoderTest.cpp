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

std::string Encoded(CircuitFile const& circuit)
{
    auto encoded = EncodeCircuitFile(circuit);
    EXPECT_TRUE(encoded.HasValue()) << (encoded.HasError() ? encoded.GetError().message : "");
    return encoded.HasValue() ? encoded.Value() : std::string {};
}

std::string WithName(std::string_view json)
{
    return "{\"circuit_name\":" + std::string(json) + ",\"nodes\":null,\"components\":null,\"connections\":null,\"node_links\":null}";
}

struct TextCase {
    std::string text;
    std::string json;
};

void PrintTo(TextCase const& textCase, std::ostream* out) { *out << textCase.json; }

class TextEscapes : public ::testing::TestWithParam<TextCase> { };

TEST_P(TextEscapes, AreWrittenExactly)
{
    CircuitFile circuit;
    circuit.circuit_name = GetParam().text;
    EXPECT_EQ(Encoded(circuit), WithName(GetParam().json));
}

INSTANTIATE_TEST_SUITE_P(CircuitFileEncoder, TextEscapes,
    ::testing::Values(TextCase { "", R"("")" }, TextCase { "plain text / 123", R"("plain text / 123")" },
        TextCase { "a\"b\\c", R"("a\"b\\c")" }, TextCase { "\b\t\n\f\r", R"("\b\t\n\f\r")" },
        TextCase { std::string("\x00\x01\x07\x0b\x0e\x1f", 6), R"("\u0000\u0001\u0007\u000b\u000e\u001f")" },
        TextCase { "<a> & <b>", R"("\u003ca\u003e \u0026 \u003cb\u003e")" },
        TextCase { "\x7f", "\"\x7f\"" },
        TextCase { "line\xE2\x80\xA8para\xE2\x80\xA9", R"("line\u2028para\u2029")" },
        TextCase { "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"" },
        // Every byte that is not part of valid UTF-8 stands for one replacement character.
        TextCase { "a\xff"
                   "b",
            R"("a\ufffdb")" },
        TextCase { "\x80", R"("\ufffd")" },
        TextCase { "\xC3", R"("\ufffd")" }, TextCase { "\xE2\x82", R"("\ufffd\ufffd")" },
        TextCase { "\xC0\xAF", R"("\ufffd\ufffd")" }, TextCase { "\xE0\x80\x80", R"("\ufffd\ufffd\ufffd")" },
        TextCase { "\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")" }, TextCase { "\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")" },
        TextCase { "\xF0\x9F\x98"
                   "A",
            R"("\ufffd\ufffd\ufffdA")" },
        TextCase { "\xEF\xBF\xBD", "\"\xEF\xBF\xBD\"" }));

struct NumberCase {
    double value;
    std::string json;
};

void PrintTo(NumberCase const& numberCase, std::ostream* out) { *out << numberCase.json; }

class Coordinates : public ::testing::TestWithParam<NumberCase> { };

TEST_P(Coordinates, AreWrittenInTheShortestFormThatReadsBack)
{
    CircuitFile circuit;
    circuit.components = { { "c", "AND", { GetParam().value, 1 } } };
    std::string const expected = "{\"circuit_name\":\"\",\"nodes\":null,\"components\":[{\"id\":\"c\",\"type\":\"AND\",\"position\":{\"x\":"
        + GetParam().json + ",\"y\":1}}],\"connections\":null,\"node_links\":null}";
    EXPECT_EQ(Encoded(circuit), expected);
}

INSTANTIATE_TEST_SUITE_P(CircuitFileEncoder, Coordinates,
    ::testing::Values(NumberCase { 0.0, "0" }, NumberCase { -0.0, "-0" }, NumberCase { 100, "100" }, NumberCase { 0.1, "0.1" },
        NumberCase { -0.5, "-0.5" }, NumberCase { 1.0 / 3, "0.3333333333333333" }, NumberCase { 123.456, "123.456" },
        NumberCase { 1e-06, "0.000001" }, NumberCase { 1.5e-6, "0.0000015" }, NumberCase { 1e-7, "1e-7" },
        NumberCase { -1e-7, "-1e-7" }, NumberCase { std::nextafter(1e-6, 0.0), "9.999999999999997e-7" },
        NumberCase { 2.5e-10, "2.5e-10" }, NumberCase { 1e20, "100000000000000000000" },
        NumberCase { std::nextafter(1e21, 0.0), "999999999999999900000" },
        NumberCase { 123456789012345680000.0, "123456789012345680000" }, NumberCase { 1e21, "1e+21" },
        NumberCase { -1.5e300, "-1.5e+300" }, NumberCase { std::numeric_limits<double>::max(), "1.7976931348623157e+308" },
        NumberCase { std::numeric_limits<double>::denorm_min(), "5e-324" }));

TEST(CircuitFileEncoder, WritesEveryFieldInOrderAndTellsAbsentListsFromEmptyOnes)
{
    CircuitFile circuit;
    circuit.circuit_name = "Meio somador";
    circuit.nodes = { { "1700000000000--0", { { { 10, 20.5 }, { 30, 40 } } } }, { "1700000000000--1", std::nullopt },
        { "1700000000000--2", std::vector<Point> {} } };
    circuit.components = std::vector<ComponentFileRepr> {};
    circuit.connections = { { "1700000000000--0", "1700000000000--3", "INPUT", 1 },
        { "n", "c", "OUTPUT", std::numeric_limits<std::int64_t>::min() }, { "n", "c", "INPUT", std::numeric_limits<std::int64_t>::max() } };
    circuit.node_links = { { std::vector<std::string> { "a", "b" } }, std::nullopt, std::vector<std::string> {} };

    EXPECT_EQ(Encoded(circuit),
        R"({"circuit_name":"Meio somador","nodes":[{"id":"1700000000000--0","points":[{"x":10,"y":20.5},{"x":30,"y":40}]},)"
        R"({"id":"1700000000000--1","points":null},{"id":"1700000000000--2","points":[]}],"components":[],)"
        R"("connections":[{"node":"1700000000000--0","component":"1700000000000--3","type":"INPUT","index":1},)"
        R"({"node":"n","component":"c","type":"OUTPUT","index":-9223372036854775808},)"
        R"({"node":"n","component":"c","type":"INPUT","index":9223372036854775807}],)"
        R"("node_links":[["a","b"],null,[]]})");

    EXPECT_EQ(Encoded(CircuitFile {}), WithName(R"("")"));
}

TEST(CircuitFileEncoder, RefusesNumbersThatJsonCannotHoldAndSaysWhere)
{
    for (double const bad : { std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() }) {
        CircuitFile circuit;
        circuit.nodes = { { "a", std::vector<Point> { { 0, 0 } } }, { "b", std::vector<Point> { { 1, 1 }, { 2, bad } } } };
        auto const encoded = EncodeCircuitFile(circuit);
        ASSERT_TRUE(encoded.HasError());
        EXPECT_EQ(encoded.GetError().kind, ErrorKind::CircuitFileEncodeError);
        EXPECT_THAT(encoded.GetError().message, HasSubstr("nodes[1].points[1].y is"));
    }
    CircuitFile circuit;
    circuit.components = { { "c", "OR", { std::nan(""), 0 } } };
    auto const loaded = EncodeLoadedCircuit({ "a.ztl", circuit });
    ASSERT_TRUE(loaded.HasError());
    EXPECT_THAT(loaded.GetError().message, HasSubstr("Circuit.components[0].position.x is NaN"));
}

TEST(CircuitFileEncoder, WritesTheOpenedFileUnderItsTwoFieldNames)
{
    CircuitFile circuit;
    circuit.circuit_name = "a.b";
    circuit.nodes = std::vector<NodeFileRepr> {};
    auto const loaded = EncodeLoadedCircuit({ "a.b<1>.ztl", circuit });
    ASSERT_TRUE(loaded.HasValue());
    EXPECT_EQ(loaded.Value(),
        R"({"Filename":"a.b\u003c1\u003e.ztl","Circuit":{"circuit_name":"a.b","nodes":[],"components":null,"connections":null,"node_links":null}})");
}

} // namespace
} // namespace zintorel::circuitfile
