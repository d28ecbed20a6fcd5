// The program's entry: the back end, the device link server on port 5000 and the window.

#include "DiscardWriter.h"

#include <backend/Backend.h>
#include <backend/Dispatcher.h>
#include <backend/Log.h>
#include <devicelink/DescriptorLimit.h>
#include <devicelink/DeviceServer.h>
#include <devicelink/DeviceSocketHandler.h>
#include <shell/Shell.h>
#include <shell/ShellLog.h>
#include <shell/SingleInstanceLock.h>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

using namespace zintorel;

namespace {

constexpr char const* ApplicationId = "dev.zintorel.Zintorel";
constexpr char const* DeviceServerAddress = ":5000";

// The device server thread: serves until the shutdown hook closes the server; any other end is fatal.
void serveDevices(devicelink::DeviceServer& server)
{
    app::LogLine(std::string("device server starting on ") + DeviceServerAddress);
    auto served = server.ListenAndServe();
    if (served.HasError() && served.GetError().kind == devicelink::ErrorKind::ServerClosed)
        return;
    app::LogFatal("device server failed: " + (served.HasError() ? served.GetError().message : std::string("it stopped")));
}

// The before-close hook: true keeps the window open. Only "Yes", or a question that cannot be shown, closes.
bool confirmClose(std::shared_ptr<app::ShellContext> const& context)
{
    auto answer = context->QuestionDialog({
        .title = "Fechar o Zintorel",
        .message = "Deseja mesmo fechar o Zintorel? O que não foi salvo será perdido.",
    });
    if (answer.HasError())
        return false;
    return answer.Value() != "Yes";
}

// The shutdown hook: the server stops listening; open board connections end with the process.
void shutdownDeviceServer(devicelink::DeviceServer& server)
{
    app::LogLine("device server stopping");
    server.Shutdown();
}

} // namespace

// Blocks of this size and more are mapped from the system one by one.
constexpr int LargeBlockBytes = 256 * 1024;

int main()
{
    // A second start ends here, before it would take port 5000 from the running program.
    if (!shell::ClaimSingleInstance(ApplicationId)) {
        shell::ShellLog(shell::LogLevel::Info, "the program is running already; this start ends");
        return 0;
    }

    // Large blocks (a deep cascade's stack, a long poll's answers) come from the system and go back to it
    // when freed. Left to itself the allocator raises this threshold to the largest block freed so far,
    // and the process then keeps what a single deep cascade took.
    // Set before the program starts any thread.
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    mallopt(M_MMAP_THRESHOLD, LargeBlockBytes);

    // Every board holds a descriptor: the device server may hold as many as the system allows.
    devicelink::RaiseDescriptorLimit();

    std::shared_ptr<app::Backend> backend = app::NewBackend();
    auto handler = devicelink::NewDeviceSocketHandler(backend->deviceRegistry, std::make_shared<DiscardWriter>());
    auto server = std::make_shared<devicelink::DeviceServer>(DeviceServerAddress, handler);
    std::thread serverThread([server] { serveDevices(*server); });

    shell::WindowOptions options {
        .title = "Zintorel",
        .width = 1024,
        .height = 768,
        .minimumWidth = 800,
        .minimumHeight = 768,
        .backgroundColour = { .red = 255, .green = 255, .blue = 255, .alpha = 1 },
        .startState = shell::StartState::Maximised,
        .assets = shell::AssetStore::Embedded(),
        .startup = [backend](std::shared_ptr<app::ShellContext> context) { app::startup(*backend, std::move(context)); },
        .beforeClose = [](std::shared_ptr<app::ShellContext> const& context) { return confirmClose(context); },
        .shutdown = [server](std::shared_ptr<app::ShellContext> const&) { shutdownDeviceServer(*server); },
        .boundObject = [backend](std::int64_t index, std::string_view arguments) { return app::Dispatch(*backend, index, arguments); },
        .callMayWait = app::CallMayWait,
    };

    auto ran = shell::Run(options);
    if (ran.HasError()) {
        std::fprintf(stderr, "Error: %s\n", ran.GetError().message.c_str());
        // The window never opened, so no shutdown hook ran: the server ends quietly.
        server->Shutdown();
    }
    serverThread.join();
    return 0;
}
