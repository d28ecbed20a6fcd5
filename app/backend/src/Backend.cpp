/*
 * Starts the Backend's polling thread and ends its threads again. NewBackend sets the registry and
 * engine before that thread starts; each tick then handles sources before outputs, until the
 * destructor gives the stop signal.
 */
#include <backend/Backend.h>

#include <engine/Simulator.h>

#include <utility>

namespace zintorel::app {

namespace {

constexpr std::chrono::milliseconds pollPeriod { 50 };

} // namespace

std::shared_ptr<Backend> NewBackend()
{
    auto backend = std::make_shared<Backend>();
    backend->deviceRegistry = devicelink::NewConnectionRegistry();
    backend->simulator = engine::NewSimulator();

    // The polling thread's first tick comes one period after its ticker is made.
    Ticker ticker(pollPeriod);
    // A raw pointer, because a shared one held by the thread would keep the destructor from
    // running.
    backend->pollThread = std::thread([raw = backend.get(), ticker]() mutable { raw->devicePollLoop(ticker); });
    return backend;
}

void startup(Backend& backend, std::shared_ptr<ShellContext> context)
{
    backend.shellContext.store(std::move(context));
}

Backend::~Backend()
{
    pollStop->Give();
    if (pollThread.joinable())
        pollThread.join();

    std::vector<PulseThread> threads;
    {
        std::lock_guard lock(associations.associationMutex);
        for (auto& link : associations.clockLinks)
            link.stop->Give();
        threads = std::move(pulseThreads);
    }
    // Joined after associationMutex is released, because a pulse thread may need it to finish its
    // tick.
    for (auto& pulse : threads)
        pulse.thread.join();
}

void Backend::devicePollLoop(Ticker ticker)
{
    while (ticker.WaitForTick(*pollStop)) {
        pollExternalSources();
        pushExternalOutputs();
    }
}

} // namespace zintorel::app
