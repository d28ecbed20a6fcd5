/*
 * Checks the gate rules over the levels L, H and unknown twice: by calling the evaluation
 * functions on an array of levels, and by feeding gate objects an InputLevels map and reading
 * CurrentOutput. A known input decides the output alone where it can, and otherwise an unknown
 * input makes the output unknown. Gates made by the factories with a null simulator still compute
 * their output, so the rule tests need no wiring. The reader and propagation tests do use a
 * simulator, because a reader without one ignores its inputs.
 */
#include "RecordingObserver.h"

#include <engine/GateKinds.h>
#include <engine/Simulator.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace zintorel::engine {
namespace {

// Every letter but L and H reads as LevelUnknown, so the 'U' in the tables needs no case of its
// own.
Level FromLetter(char letter)
{
    switch (letter) {
    case 'L':
        return LevelLow;
    case 'H':
        return LevelHigh;
    default:
        return LevelUnknown;
    }
}

TEST(GateKindsTest, TwoInputRulesOverAllNinePairs)
{
    // a, b, then AND, OR, NAND, NOR, XOR.
    struct Row {
        char a, b;
        std::array<char, 5> out;
    };
    // L alone settles AND and NAND, H alone settles OR and NOR, and nothing alone settles XOR. For
    // H,U that gives AND U, OR H, NAND U, NOR L and XOR U.
    Row const table[] {
        { 'L', 'L', { 'L', 'L', 'H', 'H', 'L' } },
        { 'L', 'H', { 'L', 'H', 'H', 'L', 'H' } },
        { 'L', 'U', { 'L', 'U', 'H', 'U', 'U' } },
        { 'H', 'L', { 'L', 'H', 'H', 'L', 'H' } },
        { 'H', 'H', { 'H', 'H', 'L', 'L', 'L' } },
        { 'H', 'U', { 'U', 'H', 'U', 'L', 'U' } },
        { 'U', 'L', { 'L', 'U', 'H', 'U', 'U' } },
        { 'U', 'H', { 'U', 'H', 'U', 'L', 'U' } },
        { 'U', 'U', { 'U', 'U', 'U', 'U', 'U' } },
    };
    // Index k picks the same gate kind here, in the factories, in the names and in Row::out, so
    // the four must keep one order.
    std::array<EvaluationFunction, 5> const functions { EvaluateAnd, EvaluateOr, EvaluateNand, EvaluateNor, EvaluateXor };
    std::array<GateFactory, 5> const factories { NewAndGate, NewOrGate, NewNandGate, NewNorGate, NewXorGate };
    std::array<char const*, 5> const names { "AND", "OR", "NAND", "NOR", "XOR" };
    for (auto const& row : table) {
        std::array<Level, 2> const inputs { FromLetter(row.a), FromLetter(row.b) };
        for (std::size_t k = 0; k < functions.size(); ++k) {
            auto const expected = FromLetter(row.out[k]);
            EXPECT_EQ(functions[k](inputs), expected) << names[k] << " " << row.a << row.b;

            // Through a gate: an unknown input is a missing map entry.
            auto gate = factories[k](nullptr, 1);
            // For the row U,U the map stays empty, and the gate must still agree with the function
            // that was given two explicit unknowns.
            InputLevels map;
            if (row.a != 'U')
                map.Set(0, inputs[0]);
            if (row.b != 'U')
                map.Set(1, inputs[1]);
            gate->ApplyInputs(map);
            EXPECT_EQ(gate->CurrentOutput(), expected) << names[k] << " gate " << row.a << row.b;
        }
    }
}

TEST(GateKindsTest, NotRuleAndInputCounts)
{
    // Only the first element names std::pair; the list type is deduced from it and the other
    // braces convert to it.
    for (auto [in, out] : { std::pair { 'H', 'L' }, { 'L', 'H' }, { 'U', 'U' } }) {
        std::array<Level, 1> const inputs { FromLetter(in) };
        EXPECT_EQ(EvaluateNot(inputs), FromLetter(out)) << in;
    }
    EXPECT_EQ(NewNotGate(nullptr, 0)->InputCount(), 1);
    for (auto factory : { NewAndGate, NewOrGate, NewNandGate, NewNorGate, NewXorGate })
        EXPECT_EQ(factory(nullptr, 0)->InputCount(), 2);
    OutputReader reader(nullptr, 0);
    EXPECT_EQ(reader.InputCount(), 1);
}

TEST(GateKindsTest, NewGatesReportUnknownUntilEvaluated)
{
    auto simulator = NewSimulator();
    for (auto const& gate : { simulator->AddNandGate(), simulator->AddNotGate(), simulator->AddNorGate(), simulator->AddAndGate(),
             simulator->AddOrGate(), simulator->AddXorGate() })
        EXPECT_EQ(gate->CurrentOutput(), LevelUnknown);
}

TEST(GateKindsTest, ApplyInputsWithMissingAndExtraEntries)
{
    struct Case {
        GateFactory factory;
        InputLevels inputs;
        Level expected;
        char const* what;
    };
    // A missing entry and an explicit LevelUnknown count the same. The stray indices carry levels
    // that would show if they were read: AND over H,H with L at 5 and -1 would turn L, but stays
    // H. In the last XOR case input 1 is missing, and the entries at 5 and -1 do not stand in for
    // it.
    Case const cases[] {
        { NewNandGate, { { 0, LevelLow } }, LevelHigh, "NAND only input 0 at L" },
        { NewNandGate, { { 0, LevelHigh } }, LevelUnknown, "NAND only input 0 at H" },
        { NewAndGate, { { 0, LevelHigh }, { 1, LevelUnknown } }, LevelUnknown, "AND H,U" },
        { NewAndGate, { { 0, LevelUnknown }, { 1, LevelLow } }, LevelLow, "AND U,L" },
        { NewOrGate, {}, LevelUnknown, "OR empty map" },
        { NewOrGate, { { 0, LevelLow }, { 1, LevelHigh } }, LevelHigh, "OR L,H" },
        { NewXorGate, { { 0, LevelHigh }, { 1, LevelHigh } }, LevelLow, "XOR H,H" },
        { NewXorGate, { { 1, LevelHigh } }, LevelUnknown, "XOR input 0 missing" },
        { NewNotGate, { { 0, LevelLow }, { 1, LevelLow } }, LevelHigh, "NOT reads input 0 only" },
        { NewAndGate, { { 0, LevelHigh }, { 1, LevelHigh }, { 5, LevelLow }, { -1, LevelLow } }, LevelHigh, "AND ignores 5 and -1" },
        { NewXorGate, { { 0, LevelHigh }, { 5, LevelLow }, { -1, LevelHigh } }, LevelUnknown, "XOR extra entries are no inputs" },
    };
    for (auto const& c : cases) {
        auto gate = c.factory(nullptr, 0);
        gate->ApplyInputs(c.inputs);
        EXPECT_EQ(gate->CurrentOutput(), c.expected) << c.what;
    }
}

TEST(GateKindsTest, OutputReaderTakesInputZeroOnly)
{
    auto simulator = NewSimulator();
    auto reader = simulator->AddOutputReader();
    reader->ApplyInputs({ { 0, LevelHigh }, { 1, LevelLow }, { -1, LevelLow } });
    EXPECT_EQ(reader->ReadState(), LevelHigh);
    // With no entry for input 0 the reader falls back to unknown; it does not keep the H from the
    // call before.
    reader->ApplyInputs({ { 1, LevelLow }, { 5, LevelHigh } });
    EXPECT_EQ(reader->ReadState(), LevelUnknown);

    // A reader without a simulator ignores its inputs.
    OutputReader detached(nullptr, 3);
    detached.ApplyInputs({ { 0, LevelHigh } });
    EXPECT_EQ(detached.ReadState(), LevelUnknown);
}

TEST(GateKindsTest, GatePropagatesOnEveryApplyInputsEvenWithoutChange)
{
    auto simulator = NewSimulator();
    testing::RecordingObserver observer;
    simulator->SetPropagationObserver(&observer);
    auto gate = simulator->AddNotGate();
    gate->ApplyInputs({ { 0, LevelHigh } });
    gate->ApplyInputs({ { 0, LevelHigh } });
    // The output is L after both calls, yet both are recorded: the gate itself does not compare
    // its new output with the old one.
    EXPECT_EQ(observer.Only("PropagateFromSource").size(), 2u);
    EXPECT_EQ(gate->CurrentOutput(), LevelLow);
    // The observer is a local that is destroyed before the simulator, so its address is taken back
    // first.
    simulator->SetPropagationObserver(nullptr);
}

} // namespace
} // namespace zintorel::engine
