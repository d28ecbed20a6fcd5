#pragma once

// The back end's one object: the circuit engine, the board registry, the bindings of elements to board pins
// and pulse periods, and the shell context for the file dialogs; with the 20 methods that the page calls.

#include <backend/DeviceAssociations.h>
#include <backend/ShellContext.h>
#include <backend/StopSignal.h>
#include <backend/Ticker.h>

#include <circuitfile/CircuitFile.h>
#include <circuitfile/LoadedCircuit.h>
#include <devicelink/ConnectionRegistry.h>
#include <devicelink/DeviceMetadata.h>
#include <zintorel/Result.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zintorel::engine {
class Simulator;
}

namespace zintorel::app {

// Lock order, in every thread: associationMutex, then engineMutex, then connectionMutex.
struct Backend {
    Backend() = default;
    Backend(Backend const&) = delete;
    Backend& operator=(Backend const&) = delete;
    // The program keeps its Backend for the whole run; a Backend that goes away (in tests) first ends its
    // polling thread and every pulse thread.
    ~Backend();

    // Empty until the start-up hook stores it once; read by the file dialogs on page-call threads.
    std::atomic<std::shared_ptr<ShellContext>> shellContext;
    DeviceAssociations associations;
    std::shared_ptr<devicelink::ConnectionRegistry> deviceRegistry;
    std::shared_ptr<engine::Simulator> simulator;

    // Pulse sources.
    Status AssociateClockSource(std::int64_t sourceId, std::int64_t periodMs);

    // External sources and outputs, and the boards.
    void AssociateExternalOutput(std::int64_t outputId, std::int64_t connectionId, std::int64_t pin);
    void AssociateExternalSource(std::int64_t sourceId, std::int64_t connectionId, std::int64_t pin);
    std::map<std::int64_t, devicelink::DeviceMetadata> ListConnectedDevices();
    void RequestDevicePinReading(std::int64_t connectionId, std::int64_t pin);

    // Circuit editing.
    void AttachNodeToInput(std::int64_t nodeId, std::int64_t componentId, std::int64_t inputIndex);
    void AttachNodeToOutput(std::int64_t nodeId, std::int64_t componentId);
    std::int64_t CreateGate(std::string const& kind);
    std::int64_t CreateNode();
    std::int64_t CreateOutput();
    std::int64_t CreateSource();
    Status LinkNodes(std::int64_t nodeAId, std::int64_t nodeBId);
    void UnattachInputFromNode(std::int64_t componentId, std::int64_t inputIndex);
    // Detaches the component's output from the node, or, without a node, its first output attachment.
    void UnattachOutputFromNode(std::int64_t componentId, std::optional<std::int64_t> nodeId);

    // Levels.
    std::string ReadNodeState(std::int64_t nodeId);
    std::string ReadOutputState(std::int64_t outputId);
    std::string ReadSourceState(std::int64_t sourceId);
    void SetSourceState(std::int64_t sourceId, std::string const& levelName);

    // Circuit files.
    Result<circuitfile::LoadedCircuit> OpenFileDialog();
    Result<std::string> SaveFileDialog(std::string const& defaultFilename, circuitfile::CircuitFile const& circuit);

    // The two passes of one polling tick: read requests and stored readings for the external sources, then
    // writes for the external outputs. Not reachable from the page.
    void pollExternalSources();
    void pushExternalOutputs();

private:
    friend std::shared_ptr<Backend> NewBackend();

    // A pulse thread, kept so that it can be joined once it has ended.
    struct PulseThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void devicePollLoop(Ticker ticker);
    // Runs on a pulse thread, whose own copies of `stop` and `finished` (std::thread keeps them) outlive it.
    void clockLoop(std::shared_ptr<StopSignal const> const& stop, Ticker ticker, std::int64_t sourceId, std::shared_ptr<std::atomic<bool>> const& finished);

    // The polling thread's stop signal: given only when the Backend goes away.
    std::shared_ptr<StopSignal> pollStop { std::make_shared<StopSignal>() };
    std::thread pollThread;
    // Every pulse thread started and not yet joined, the signalled ones included. Guarded by
    // associationMutex.
    std::vector<PulseThread> pulseThreads;
};

// A Backend with an empty engine, an empty board registry and empty association lists, its 50 ms polling
// thread started.
std::shared_ptr<Backend> NewBackend();

// The shell's start-up hook: stores the shell context, which the file dialogs need.
void startup(Backend& backend, std::shared_ptr<ShellContext> context);

} // namespace zintorel::app
