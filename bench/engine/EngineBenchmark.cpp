// Builds circuits through the engine's interface and times them:
//   chain: source -> node -> NOT -> node -> ... -> output reader of N gates, up to a million; flips the
//          source. Also the build time per gate and the peak memory per gate (each size is built and
//          flipped in a child process of its own, so that one size's memory does not hide the next one's).
//   adder: an N-bit ripple-carry adder of XOR, AND and OR gates; flips every input in turn.
//   rings: NAND rings that never settle (one NAND fed back to itself with its lamp attached after or
//          before the feedback, three stages, 101 stages); the flip that starts the oscillation and the
//          resident memory after six such flips (each ring in a child process of its own).
// Each figure is given for the indexed engine and for the plain-list reference engine.
// Usage: engine_benchmark [--max-chain N] [--plain-max-chain N] [--plain-max-bits N] [--plain-rings 0|1]
//                         [--only chain,adder,rings]

#include <engine/Simulator.h>
#include <reference/Simulator.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU time of this thread: a flip is timed by it, so that time spent descheduled on a busy machine does
// not count.
double ThreadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The process's resident memory now, and the peak since the last reset, from /proc/self/status.
double StatusBytes(std::string const& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::atof(line.c_str() + field.size() + 1) * 1024.0;
    }
    return 0;
}

double ResidentBytes() { return StatusBytes("VmRSS"); }
double PeakResidentBytes() { return StatusBytes("VmHWM"); }

void ResetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs `measure` in a child process and hands back what it returned, sent whole through a pipe; nothing
// when that failed.
template<typename Measure>
auto InChild(Measure measure) -> std::optional<decltype(measure())>
{
    using Value = decltype(measure());
    static_assert(std::is_trivially_copyable_v<Value>);
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    auto const child = fork();
    if (child == 0) {
        close(channel[0]);
        Value const value = measure();
        (void)!write(channel[1], &value, sizeof value);
        _exit(0);
    }
    close(channel[1]);
    Value value {};
    bool const received = child >= 0 && read(channel[0], &value, sizeof value) == sizeof value;
    close(channel[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    if (!received)
        return std::nullopt;
    return value;
}

} // namespace

namespace indexed {
namespace E = zintorel::engine;
#include "EngineCircuits.inc"
} // namespace indexed

namespace plain {
namespace E = zintorel::engine::reference;
#include "EngineCircuits.inc"
} // namespace plain

namespace {

template<typename Figures>
void PrintChain(char const* engine, std::int64_t gates, Figures const& figures, double peakBytes)
{
    auto const perGate = static_cast<double>(gates);
    std::printf("%-10s %10lld %14.2f %14.3f %14.4f %14.1f %14.0f %8s\n", engine, static_cast<long long>(gates), figures.buildSeconds * 1e3,
        figures.buildSeconds * 1e6 / perGate, figures.flipSeconds * 1e3, figures.flipSeconds * 1e9 / perGate, peakBytes / perGate,
        figures.settled ? "yes" : "NO");
}

// One chain size, built and flipped in a child process, which sends back its times and its peak memory;
// when the child fails, the times of a run here and a peak of -1.
template<typename Run>
void MeasureChain(char const* engine, std::int64_t gates, Run run)
{
    if (auto const figures = InChild([&] { return run(gates, true); }))
        PrintChain(engine, gates, *figures, figures->peakBytes);
    else
        PrintChain(engine, gates, run(gates, false), -1);
}

template<typename Figures>
void PrintAdder(char const* engine, int bits, Figures const& figures)
{
    std::printf("%-10s %10d %14.2f %16.0f %8s\n", engine, bits, figures.buildSeconds * 1e3, figures.flipsPerSecond, figures.correct ? "yes" : "NO");
}

template<typename Run>
void MeasureRing(char const* engine, char const* name, int stages, bool lampFirst, Run run)
{
    auto const figures = InChild([&] { return run(stages, lampFirst); });
    if (!figures) {
        std::printf("%-10s %-22s %s\n", engine, name, "failed");
        return;
    }
    std::printf("%-10s %-22s %14.3f %14.3f %14.1f %14.1f %14.1f %8s\n", engine, name, figures->firstFlipSeconds * 1e3,
        figures->laterFlipSeconds * 1e3, figures->residentBefore / (1 << 20), figures->residentAfter / (1 << 20),
        (figures->residentAfter - figures->residentBefore) / (1 << 20), figures->answered ? "yes" : "NO");
}

// What the command line asks for.
struct Options {
    std::int64_t maxChain { 1'000'000 };
    std::int64_t plainMaxChain { 10'000 };
    int plainMaxBits { 512 };
    bool plainRings { true };
    std::string only;

    bool Wanted(char const* part) const { return only.empty() || only.find(part) != std::string::npos; }
};

Options ReadOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--max-chain") == 0)
            options.maxChain = std::atoll(argv[i + 1]);
        if (std::strcmp(argv[i], "--plain-max-chain") == 0)
            options.plainMaxChain = std::atoll(argv[i + 1]);
        if (std::strcmp(argv[i], "--plain-max-bits") == 0)
            options.plainMaxBits = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--plain-rings") == 0)
            options.plainRings = std::atoi(argv[i + 1]) != 0;
        if (std::strcmp(argv[i], "--only") == 0)
            options.only = argv[i + 1];
    }
    return options;
}

void ChainRows(Options const& options)
{
    std::printf("NOT chain: source -> node -> NOT -> node ... -> output reader; one flip of the source\n");
    std::printf("%-10s %10s %14s %14s %14s %14s %14s %8s\n", "engine", "gates", "build ms", "build us/gate", "flip ms", "ns per gate",
        "peak B/gate", "settled");
    for (std::int64_t gates : { 1'000, 10'000, 100'000, 1'000'000 }) {
        if (gates > options.maxChain)
            continue;
        MeasureChain("indexed", gates, indexed::RunChain);
        if (gates <= options.plainMaxChain)
            MeasureChain("plain", gates, plain::RunChain);
    }
}

void AdderRows(Options const& options)
{
    std::printf("\nripple-carry adder of XOR, AND, OR gates; every input flipped in turn\n");
    std::printf("%-10s %10s %14s %16s %8s\n", "engine", "bits", "build ms", "flips per s", "correct");
    for (int bits : { 8, 64, 512 }) {
        PrintAdder("indexed", bits, indexed::RunAdder(bits));
        if (bits <= options.plainMaxBits)
            PrintAdder("plain", bits, plain::RunAdder(bits));
    }
}

void RingRows(Options const& options)
{
    std::printf("\nNAND rings that never settle: the flip of the switch that starts the oscillation; resident memory before and\n"
                "after six such flips\n");
    std::printf("%-10s %-22s %14s %14s %14s %14s %14s %8s\n", "engine", "ring", "first flip ms", "later flip ms", "RSS before MiB",
        "RSS after MiB", "growth MiB", "answered");
    struct Ring {
        char const* name;
        int stages;
        bool lampFirst;
    };
    for (auto const& ring : { Ring { "1 NAND, lamp after", 1, false }, Ring { "1 NAND, lamp before", 1, true },
             Ring { "3 NANDs, lamps after", 3, false }, Ring { "101 NANDs, lamps after", 101, false } }) {
        MeasureRing("indexed", ring.name, ring.stages, ring.lampFirst, indexed::RunRing);
        if (options.plainRings)
            MeasureRing("plain", ring.name, ring.stages, ring.lampFirst, plain::RunRing);
    }
}

} // namespace

int main(int argc, char** argv)
{
    auto const options = ReadOptions(argc, argv);
    if (options.Wanted("chain"))
        ChainRows(options);
    if (options.Wanted("adder"))
        AdderRows(options);
    if (options.Wanted("rings"))
        RingRows(options);
    return 0;
}
