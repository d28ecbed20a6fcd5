// The reads that the page makes at each of its 100 ms polls (every wire, every source, every output), through
// the call dispatcher as the shell makes them, for a circuit of 1,000 wires, 100 sources and 100 outputs:
// 100 chains, each a source, ten wires joined by nine NOT gates, and an output reader on the last wire.

#include <backend/Backend.h>
#include <backend/Dispatcher.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using zintorel::app::Backend;

constexpr int chainCount = 100;
constexpr int wiresPerChain = 10;

struct PageCall {
    std::int64_t index;
    std::string arguments;
};

struct Circuit {
    std::shared_ptr<Backend> backend { zintorel::app::NewBackend() };
    std::vector<PageCall> poll;
    std::vector<std::int64_t> wires, sources, outputs;
};

std::int64_t IndexOf(std::string_view name)
{
    auto const names = zintorel::app::BoundMethodNames();
    return std::ranges::find(names, name) - names.begin();
}

Circuit& SharedCircuit()
{
    static Circuit circuit = [] {
        Circuit built;
        auto& backend = *built.backend;
        for (int chain = 0; chain < chainCount; ++chain) {
            auto const source = backend.CreateSource();
            built.sources.push_back(source);
            std::int64_t previous = backend.CreateNode();
            built.wires.push_back(previous);
            backend.AttachNodeToOutput(previous, source);
            for (int wire = 1; wire < wiresPerChain; ++wire) {
                auto const gate = backend.CreateGate("NOT");
                auto const next = backend.CreateNode();
                backend.AttachNodeToInput(previous, gate, 0);
                backend.AttachNodeToOutput(next, gate);
                built.wires.push_back(next);
                previous = next;
            }
            auto const output = backend.CreateOutput();
            backend.AttachNodeToInput(previous, output, 0);
            built.outputs.push_back(output);
        }
        for (auto const wire : built.wires)
            built.poll.push_back({ IndexOf("ReadNodeState"), fmt::format("[{}]", wire) });
        for (auto const source : built.sources)
            built.poll.push_back({ IndexOf("ReadSourceState"), fmt::format("[{}]", source) });
        for (auto const output : built.outputs)
            built.poll.push_back({ IndexOf("ReadOutputState"), fmt::format("[{}]", output) });
        return built;
    }();
    return circuit;
}

void PagePollThroughDispatcher(benchmark::State& state)
{
    auto& circuit = SharedCircuit();
    for (auto _ : state) {
        for (auto const& call : circuit.poll) {
            auto result = zintorel::app::Dispatch(*circuit.backend, call.index, call.arguments);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(circuit.poll.size()));
    state.SetLabel(fmt::format("{} read calls per poll: {} wires, {} sources, {} outputs", circuit.poll.size(),
        circuit.wires.size(), circuit.sources.size(), circuit.outputs.size()));
}

// The same reads as direct method calls, to show what the dispatcher's JSON decoding and encoding add.
void PagePollDirect(benchmark::State& state)
{
    auto& circuit = SharedCircuit();
    auto& backend = *circuit.backend;
    for (auto _ : state) {
        for (auto const wire : circuit.wires)
            benchmark::DoNotOptimize(backend.ReadNodeState(wire));
        for (auto const source : circuit.sources)
            benchmark::DoNotOptimize(backend.ReadSourceState(source));
        for (auto const output : circuit.outputs)
            benchmark::DoNotOptimize(backend.ReadOutputState(output));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(circuit.poll.size()));
}

BENCHMARK(PagePollThroughDispatcher)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(PagePollDirect)->Threads(1)->Threads(8)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
