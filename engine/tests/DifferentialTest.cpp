// Drives the indexed engine and the plain-list reference engine with one long random sequence of
// operations (refused ones, feedback loops and outputs that drive several nets included) and compares
// them after every operation: every level, every net id, both attachment lists in order, every error,
// and every cascade step in order.

#include "EngineTestSupport.h"
#include "RecordingObserver.h"

#include <engine/Simulator.h>
#include <reference/Simulator.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace zintorel::engine {
namespace {

// One side of the comparison: an engine and its registry, over the elements that both engines share.
template<typename EngineSimulator, typename EngineRegistry, std::unique_ptr<EngineSimulator> (*newSimulator)(CascadeBounds)>
struct EngineTypes {
    using Simulator = EngineSimulator;
    using Source = engine::Source;
    using LogicGate = engine::LogicGate;
    using OutputReader = engine::OutputReader;
    using Node = engine::Node;
    using InputReceiver = engine::InputReceiver;
    using OutputProvider = engine::OutputProvider;
    using Level = engine::Level;
    using Observer = engine::testing::RecordingObserver;
    using Registry = EngineRegistry;
    static std::unique_ptr<Simulator> New(CascadeBounds bounds) { return newSimulator(bounds); }
};

using IndexedEngine = EngineTypes<engine::Simulator, engine::ElementRegistry, engine::NewSimulator>;
using ReferenceEngine = EngineTypes<reference::Simulator, reference::ElementRegistry, reference::NewSimulator>;

std::string Describe(Status const& status)
{
    return status.HasValue() ? "ok" : status.GetError().Render();
}

template<typename... Pieces>
void Append(std::string& text, Pieces const&... pieces)
{
    ((text += pieces), ...);
}

template<typename E>
struct Side {
    explicit Side(CascadeBounds bounds)
        : simulator(E::New(bounds))
        , stranger(std::make_shared<typename E::Node>(-7, simulator.get()))
    {
        simulator->SetPropagationObserver(&observer);
    }
    ~Side() { simulator->SetPropagationObserver(nullptr); }

    std::unique_ptr<typename E::Simulator> simulator;
    std::vector<std::shared_ptr<typename E::Source>> sources;
    std::vector<std::shared_ptr<typename E::LogicGate>> gates;
    std::vector<std::shared_ptr<typename E::OutputReader>> readers;
    std::vector<std::shared_ptr<typename E::Node>> nodes;
    std::shared_ptr<typename E::Node> stranger;
    typename E::Observer observer;

    std::shared_ptr<typename E::InputReceiver> Receiver(std::size_t k) const
    {
        if (k < gates.size())
            return gates[k];
        return readers[k - gates.size()];
    }
    std::shared_ptr<typename E::OutputProvider> Provider(std::size_t k) const
    {
        if (k < sources.size())
            return sources[k];
        return gates[k - sources.size()];
    }
    // A node by number; the number after the last is a node that the registry does not hold.
    std::shared_ptr<typename E::Node> NodeAt(std::size_t k) const { return k < nodes.size() ? nodes[k] : stranger; }

    static std::string Letter(typename E::Level const& level) { return level.Text().empty() ? "U" : std::string(level.Text()); }

    std::string Snapshot() const
    {
        std::string text;
        for (auto const& source : sources)
            Append(text, "s", Letter(source->CurrentOutput()));
        for (auto const& gate : gates)
            Append(text, "g", Letter(gate->CurrentOutput()));
        for (auto const& reader : readers)
            Append(text, "r", Letter(reader->ReadState()));
        text += '|';
        for (auto const& node : nodes)
            Append(text, "n", Letter(node->ReadState()));
        text += '|';
        for (auto const& entry : simulator->NodeEntries())
            Append(text, std::to_string(entry.id), ":", std::to_string(entry.netId), " ");
        text += '|';
        for (auto const& attachment : simulator->OutputAttachments())
            Append(text, std::to_string(attachment.attachedNode->GetId()), ">", std::to_string(E::Observer::IdOf(*attachment.provider)), " ");
        text += '|';
        for (auto const& attachment : simulator->InputAttachments()) {
            Append(text, std::to_string(attachment.attachedNode->GetId()), ">", std::to_string(attachment.receiver->GetId()), ".",
                std::to_string(attachment.inputIndex), " ");
        }
        return text;
    }

    std::string TakeSteps()
    {
        std::string text;
        for (auto const& step : observer.steps)
            Append(text, step, "\n");
        Append(text, "cuts ", std::to_string(observer.cuts));
        observer.steps.clear();
        observer.cuts = 0;
        return text;
    }
};

// One random operation, applied to one side; the same random numbers give the same operation on both.
struct Operation {
    int kind { 0 };
    std::size_t a { 0 };
    std::size_t b { 0 };
    std::int64_t index { 0 };
    int level { 0 };
};

template<typename E>
std::string Apply(Side<E>& side, Operation const& op)
{
    using Level = typename E::Level;
    auto& s = *side.simulator;
    auto const receivers = side.gates.size() + side.readers.size();
    auto const providers = side.sources.size() + side.gates.size();
    switch (op.kind) {
    case 0:
        side.sources.push_back(s.AddSource());
        return std::to_string(side.sources.back()->GetId());
    case 1:
        side.nodes.push_back(s.AddNode());
        return std::to_string(side.nodes.back()->GetId());
    case 2:
        side.readers.push_back(s.AddOutputReader());
        return std::to_string(side.readers.back()->GetId());
    case 3: {
        std::shared_ptr<typename E::LogicGate> gate;
        switch (op.a % 6) {
        case 0: gate = s.AddNotGate(); break;
        case 1: gate = s.AddAndGate(); break;
        case 2: gate = s.AddOrGate(); break;
        case 3: gate = s.AddNandGate(); break;
        case 4: gate = s.AddNorGate(); break;
        default: gate = s.AddXorGate(); break;
        }
        side.gates.push_back(gate);
        return std::to_string(gate->GetId());
    }
    case 4: {
        auto const count = side.nodes.size() + 2;
        auto pick = [&](std::size_t k) { return k % count == count - 1 ? std::shared_ptr<typename E::Node>() : side.NodeAt(k % count); };
        return Describe(s.LinkNodes(pick(op.a), pick(op.b)));
    }
    case 5:
        if (receivers == 0)
            return "-";
        return Describe(s.AttachNodeToInput(side.NodeAt(op.a % (side.nodes.size() + 1)), side.Receiver(op.b % receivers), op.index));
    case 6:
        if (providers == 0)
            return "-";
        return Describe(s.AttachNodeToOutput(side.NodeAt(op.a % (side.nodes.size() + 1)), side.Provider(op.b % providers)));
    case 7:
        if (receivers == 0)
            return "-";
        return Describe(s.UnattachInputFromNode(side.Receiver(op.b % receivers), op.index));
    case 8: {
        if (providers == 0)
            return "-";
        // Half the detaches name the provider alone; of the others, half name an attachment that exists
        // and half a node picked at random.
        if (op.a % 2 == 0)
            return Describe(s.UnattachOutputFromNode(side.Provider(op.b % providers)));
        auto const attachments = s.OutputAttachments();
        if (op.a % 4 == 1 && !attachments.empty()) {
            auto const& attachment = attachments[op.b % attachments.size()];
            return Describe(s.UnattachOutputFromNode(attachment.provider, attachment.attachedNode));
        }
        return Describe(s.UnattachOutputFromNode(side.Provider(op.b % providers), side.NodeAt((op.a / 4) % (side.nodes.size() + 1))));
    }
    default: {
        if (side.sources.empty())
            return "-";
        static Level const levels[] { engine::LevelLow, engine::LevelHigh, engine::LevelUnknown };
        return Describe(side.sources[op.b % side.sources.size()]->SetLevel(levels[op.level]));
    }
    }
}

Operation RandomOperation(std::mt19937_64& random, std::size_t nodes)
{
    // Weights: create 4 kinds, link, attach input, attach output, detach input, detach output, set level.
    static int const weights[] { 4, 9, 3, 7, 10, 16, 10, 6, 4, 18 };
    std::discrete_distribution<int> kinds(std::begin(weights), std::end(weights));
    Operation op;
    op.kind = kinds(random);
    if (op.kind == 1 && nodes > 24)
        op.kind = 5;
    op.a = random();
    op.b = random();
    op.index = static_cast<std::int64_t>(random() % 4) - 1;
    op.level = static_cast<int>(random() % 3);
    return op;
}

// The number of random sequences: ZINTOREL_DIFFERENTIAL_SEEDS when set, else as many as keep one run
// within a few seconds (fewer under the sanitizers, which slow the plain lists down most).
int SeedCount()
{
    // Read on the test's own thread before any other could start (these tests start none), and nothing
    // here sets the environment.
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    if (char const* text = std::getenv("ZINTOREL_DIFFERENTIAL_SEEDS"))
        return std::atoi(text);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 40;
#else
    return 120;
#endif
}

// The bounds that the sequences take in turn, small enough for the random circuits to reach them: steps
// only, nesting only (scaled to the size), and both scaled to the size with a floor.
constexpr CascadeBounds sequenceBounds[] {
    { 400, 0, std::int64_t { 1 } << 40, 0 },
    { std::int64_t { 1 } << 40, 0, 24, 1 },
    { 48, 4, 16, 1 },
};

CascadeBounds SequenceBounds(int seed)
{
    return sequenceBounds[static_cast<std::size_t>(seed / 3) % std::size(sequenceBounds)];
}

TEST(DifferentialTest, IndexedEngineMatchesThePlainListsStepByStep)
{
    constexpr int operations = 600;
    int const seeds = SeedCount();
    // What the sequences covered: successes and refusals per operation kind, and cascades cut at each bound.
    std::vector<int> succeeded(10, 0);
    std::vector<int> refused(10, 0);
    int cuts = 0;
    int stepCuts = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        std::mt19937_64 random(static_cast<std::uint64_t>(seed));
        auto const bounds = SequenceBounds(seed);
        Side<IndexedEngine> indexed(bounds);
        Side<ReferenceEngine> plain(bounds);
        // Every third sequence starts with a NAND gate whose output net feeds its own input 1 and whose
        // input 0 comes from a source, which goes low and then high, so that the loop oscillates.
        std::vector<Operation> const planted {
            { 0, 0, 0, 0, 0 },
            { 1, 0, 0, 0, 0 },
            { 1, 0, 0, 0, 0 },
            { 3, 3, 0, 0, 0 },
            { 6, 0, 0, 0, 0 },
            { 5, 0, 0, 0, 0 },
            { 6, 1, 1, 0, 0 },
            { 5, 1, 0, 1, 0 },
            { 9, 0, 0, 0, 0 },
            { 9, 0, 0, 0, 1 },
        };
        for (int step = 0; step < operations; ++step) {
            auto const op = seed % 3 == 0 && step < static_cast<int>(planted.size()) ? planted[static_cast<std::size_t>(step)]
                                                                                     : RandomOperation(random, indexed.nodes.size());
            auto const answer = Apply(indexed, op);
            auto const expected = Apply(plain, op);
            ASSERT_EQ(answer, expected) << "seed " << seed << " operation " << step << " kind " << op.kind;
            (answer == "ok" ? succeeded : refused)[static_cast<std::size_t>(op.kind)] += answer == "ok" || answer.find('{') != std::string::npos;
            cuts += indexed.observer.cuts;
            if (indexed.observer.cuts > 0) {
                auto const report = indexed.simulator->LastCascade();
                stepCuts += report.cut && report.steps > report.stepLimit;
            }
            ASSERT_EQ(indexed.TakeSteps(), plain.TakeSteps()) << "seed " << seed << " operation " << step << " kind " << op.kind;
            ASSERT_EQ(indexed.Snapshot(), plain.Snapshot()) << "seed " << seed << " operation " << step << " kind " << op.kind;
        }
    }
    if (seeds >= 20) {
        for (int kind = 4; kind <= 8; ++kind) {
            EXPECT_GT(succeeded[static_cast<std::size_t>(kind)], 0) << "kind " << kind;
            EXPECT_GT(refused[static_cast<std::size_t>(kind)], 0) << "kind " << kind;
        }
        EXPECT_GT(stepCuts, 0) << "no cascade was cut at the step bound";
        EXPECT_GT(cuts - stepCuts, 0) << "no cascade was cut at the nesting bound";
    }
    std::printf("differential: %d seeds; link %d/%d, attach input %d/%d, attach output %d/%d, detach input %d/%d, detach output %d/%d "
                "(succeeded/refused), %d cascades cut (%d at the step bound)\n",
        seeds, succeeded[4], refused[4], succeeded[5], refused[5], succeeded[6], refused[6], succeeded[7], refused[7], succeeded[8], refused[8], cuts,
        stepCuts);
}

// The engine takes shorter paths when nobody observes its cascades: the same sequences without the
// observers, compared after every operation by answers and snapshots.
TEST(DifferentialTest, UnobservedIndexedEngineMatchesThePlainLists)
{
    constexpr int operations = 600;
    int const seeds = SeedCount();
    for (int seed = 1; seed <= seeds; ++seed) {
        std::mt19937_64 random(static_cast<std::uint64_t>(seed) + 1000);
        Side<IndexedEngine> indexed(SequenceBounds(seed));
        Side<ReferenceEngine> plain(SequenceBounds(seed));
        indexed.simulator->SetPropagationObserver(nullptr);
        plain.simulator->SetPropagationObserver(nullptr);
        for (int step = 0; step < operations; ++step) {
            auto const op = RandomOperation(random, indexed.nodes.size());
            ASSERT_EQ(Apply(indexed, op), Apply(plain, op)) << "seed " << seed << " operation " << step << " kind " << op.kind;
            ASSERT_EQ(indexed.Snapshot(), plain.Snapshot()) << "seed " << seed << " operation " << step << " kind " << op.kind;
        }
    }
}

// Under the bounds that the program uses, rings that never settle are cut at the same step in both
// engines: the same steps in the same order (compared by their number and a digest), the same levels and
// the same report of the cascade, flip after flip.
TEST(DifferentialTest, RingsThatNeverSettleAreCutAlikeUnderTheDefaultBounds)
{
    for (auto const& shape : testing::nandRingShapes) {
        SCOPED_TRACE(shape.name);
        auto indexed = engine::NewSimulator();
        auto plain = reference::NewSimulator();
        testing::NandRing indexedRing(*indexed, shape.count, shape.lampFirst);
        testing::NandRing plainRing(*plain, shape.count, shape.lampFirst);
        testing::RecordingObserver indexedSteps;
        testing::RecordingObserver plainSteps;
        indexedSteps.keepSteps = false;
        plainSteps.keepSteps = false;
        indexed->SetPropagationObserver(&indexedSteps);
        plain->SetPropagationObserver(&plainSteps);
        auto const levels = [](auto const& ring) {
            std::string text;
            for (std::size_t k = 0; k < ring.gates.size(); ++k) {
                Append(text, Side<IndexedEngine>::Letter(ring.gates[k]->CurrentOutput()), Side<IndexedEngine>::Letter(ring.stages[k]->ReadState()),
                    Side<IndexedEngine>::Letter(ring.lamps[k]->ReadState()), " ");
            }
            return text;
        };
        for (auto const level : { LevelHigh, LevelLow, LevelHigh, LevelHigh, LevelLow, LevelUnknown, LevelHigh }) {
            SCOPED_TRACE(std::string(level.Text()));
            ASSERT_TRUE(indexedRing.switchSource->SetLevel(level).HasValue());
            ASSERT_TRUE(plainRing.switchSource->SetLevel(level).HasValue());
            EXPECT_EQ(indexedSteps.count, plainSteps.count);
            EXPECT_EQ(indexedSteps.digest, plainSteps.digest);
            EXPECT_EQ(indexedSteps.cuts, plainSteps.cuts);
            EXPECT_EQ(levels(indexedRing), levels(plainRing));
            auto const a = indexed->LastCascade();
            auto const b = plain->LastCascade();
            EXPECT_EQ(std::tie(a.stepLimit, a.nestingLimit, a.steps, a.nesting, a.cut), std::tie(b.stepLimit, b.nestingLimit, b.steps, b.nesting, b.cut));
        }
        EXPECT_EQ(indexedSteps.cuts, 2) << "each flip to high from low; from unknown no known level enters the ring";
        indexed->SetPropagationObserver(nullptr);
        plain->SetPropagationObserver(nullptr);
    }
}

// The random circuits settle under the default bounds wherever they settle under bounds eight times
// wider, and end alike: each sequence is compared until its first cascade that is cut, which must be cut
// under both bounds.
TEST(DifferentialTest, GeneratedCircuitsSettleUnderTheDefaultBoundsAsUnderWiderOnes)
{
    constexpr int operations = 600;
    constexpr CascadeBounds wider { 8 * defaultCascadeBounds.minSteps, 8 * defaultCascadeBounds.stepsPerElement,
        8 * defaultCascadeBounds.minNesting, 8 * defaultCascadeBounds.nestingPerElement };
    int const seeds = SeedCount();
    int cascades = 0;
    int cut = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        std::mt19937_64 random(static_cast<std::uint64_t>(seed) + 2000);
        Side<IndexedEngine> bounded(defaultCascadeBounds);
        Side<IndexedEngine> wide(wider);
        bounded.simulator->SetPropagationObserver(nullptr);
        wide.simulator->SetPropagationObserver(nullptr);
        for (int step = 0; step < operations; ++step) {
            auto const op = RandomOperation(random, bounded.nodes.size());
            ASSERT_EQ(Apply(bounded, op), Apply(wide, op)) << "seed " << seed << " operation " << step << " kind " << op.kind;
            auto const a = bounded.simulator->LastCascade();
            auto const b = wide.simulator->LastCascade();
            ASSERT_EQ(a.cut, b.cut) << "seed " << seed << " operation " << step << " kind " << op.kind << ": " << b.steps << " steps, nesting "
                                    << b.nesting;
            if (a.cut) {
                ++cut;
                break;
            }
            ++cascades;
            ASSERT_EQ(bounded.Snapshot(), wide.Snapshot()) << "seed " << seed << " operation " << step << " kind " << op.kind;
        }
    }
    EXPECT_GT(cut, 0) << "no sequence oscillated";
    std::printf("generated circuits: %d operations alike, %d sequences cut under both bounds\n", cascades, cut);
}

TEST(DifferentialTest, RegistryIndexesMatchThePlainLists)
{
    for (int seed = 1; seed <= 200; ++seed) {
        std::mt19937_64 random(static_cast<std::uint64_t>(seed));
        IndexedEngine::Registry indexed;
        ReferenceEngine::Registry plain;
        std::vector<std::shared_ptr<IndexedEngine::Source>> indexedSources;
        std::vector<std::shared_ptr<ReferenceEngine::Source>> plainSources;
        for (int k = 0; k < 6; ++k) {
            indexedSources.push_back(std::make_shared<IndexedEngine::Source>(k, nullptr));
            plainSources.push_back(std::make_shared<ReferenceEngine::Source>(k, nullptr));
        }
        for (int step = 0; step < 200; ++step) {
            auto const k = random() % 6;
            auto const id = static_cast<std::int64_t>(random() % 6);
            std::string got;
            std::string want;
            switch (random() % 3) {
            case 0:
                got = Describe(indexed.RegisterSource(id, indexedSources[k]));
                want = Describe(plain.RegisterSource(id, plainSources[k]));
                break;
            case 1:
                got = Describe(indexed.UnregisterSource(*indexedSources[k]));
                want = Describe(plain.UnregisterSource(*plainSources[k]));
                break;
            default: {
                auto const a = indexed.GetSource(id);
                auto const b = plain.GetSource(id);
                got = a ? std::to_string(a->GetId()) : "none";
                want = b ? std::to_string(b->GetId()) : "none";
            }
            }
            ASSERT_EQ(got, want) << "seed " << seed << " step " << step;
            std::string gotEntries;
            std::string wantEntries;
            for (auto const& entry : indexed.SourceEntries())
                Append(gotEntries, std::to_string(entry.id), "/", std::to_string(entry.element->GetId()), " ");
            for (auto const& entry : plain.SourceEntries())
                Append(wantEntries, std::to_string(entry.id), "/", std::to_string(entry.element->GetId()), " ");
            ASSERT_EQ(gotEntries, wantEntries) << "seed " << seed << " step " << step;
        }
    }
}

} // namespace
} // namespace zintorel::engine
