// Reads arbitrary bytes as a circuit file: whatever reads must write, and what it writes must read back to
// the same bytes. Then makes records of arbitrary texts and numbers and checks the same of them.

#include <circuitfile/CircuitFileCodec.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace zintorel::circuitfile;

[[noreturn]] void Fail(char const* what, std::string_view detail)
{
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// Writes the circuit, reads it back and writes it again. A circuit that was itself read has only valid
// UTF-8 in its texts and must write the same bytes both times; one made of arbitrary bytes writes each
// invalid byte as \ufffd the first time and the character itself after reading, so it must reach the same
// record and the same bytes from its second writing on.
enum class Texts { Read,
    Arbitrary };

std::string Written(CircuitFile const& circuit)
{
    auto const encoded = EncodeCircuitFile(circuit);
    if (!encoded)
        Fail("a circuit with finite numbers did not write", encoded.GetError().message);
    auto const loaded = EncodeLoadedCircuit({ "f.ztl", circuit });
    if (!loaded || loaded.Value() != "{\"Filename\":\"f.ztl\",\"Circuit\":" + encoded.Value() + "}")
        Fail("an opened circuit wrote other bytes", encoded.Value());
    return encoded.Value();
}

CircuitFile ReadBack(std::string const& written)
{
    auto decoded = DecodeCircuitFile(written);
    if (!decoded)
        Fail("a written circuit did not read back", decoded.GetError().message);
    return std::move(decoded).Value();
}

void CheckRoundTrip(CircuitFile const& circuit, Texts texts)
{
    std::string const first = Written(circuit);
    CircuitFile const once = ReadBack(first);
    std::string const second = Written(once);
    if (texts == Texts::Read) {
        if (second != first || once != circuit)
            Fail("a circuit read back wrote other bytes", first);
        return;
    }
    CircuitFile const twice = ReadBack(second);
    if (twice != once || Written(twice) != second)
        Fail("a circuit read back twice differs", first);
}

double FiniteNumber(FuzzedDataProvider& data)
{
    double const value = data.ConsumeFloatingPoint<double>();
    return std::isfinite(value) ? value : 0;
}

Point MakePoint(FuzzedDataProvider& data) { return { FiniteNumber(data), FiniteNumber(data) }; }

template<typename T, typename Make>
OptionalList<T> MakeList(FuzzedDataProvider& data, Make make)
{
    if (data.ConsumeBool())
        return std::nullopt;
    std::vector<T> list(data.ConsumeIntegralInRange<std::size_t>(0, 3));
    for (auto& element : list)
        element = make(data);
    return list;
}

std::string MakeText(FuzzedDataProvider& data) { return data.ConsumeRandomLengthString(24); }

CircuitFile MakeCircuit(FuzzedDataProvider& data)
{
    CircuitFile circuit;
    circuit.circuit_name = MakeText(data);
    circuit.nodes = MakeList<NodeFileRepr>(data, [](FuzzedDataProvider& d) {
        return NodeFileRepr { MakeText(d), MakeList<Point>(d, MakePoint) };
    });
    circuit.components = MakeList<ComponentFileRepr>(data, [](FuzzedDataProvider& d) {
        return ComponentFileRepr { MakeText(d), MakeText(d), MakePoint(d) };
    });
    circuit.connections = MakeList<ConnectionFileRepr>(data, [](FuzzedDataProvider& d) {
        return ConnectionFileRepr { MakeText(d), MakeText(d), MakeText(d), d.ConsumeIntegral<std::int64_t>() };
    });
    circuit.node_links = MakeList<OptionalList<std::string>>(data, [](FuzzedDataProvider& d) {
        return MakeList<std::string>(d, MakeText);
    });
    return circuit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* bytes, std::size_t size)
{
    std::string_view const document(reinterpret_cast<char const*>(bytes), size);

    auto const decoded = DecodeCircuitFile(document);
    if (decoded) {
        CheckRoundTrip(decoded.Value(), Texts::Read);
        // The same value as the one element of a list reads alike.
        auto const element = DecodeCircuitFileElement("[" + std::string(document) + "]", 0);
        if (!element || element.Value() != decoded.Value())
            Fail("a circuit read otherwise as a list's element", document);
    }

    FuzzedDataProvider data(bytes, size);
    CheckRoundTrip(MakeCircuit(data), Texts::Arbitrary);
    return 0;
}
