#pragma once

// A device server in a child process of the benchmark's, for the device link benchmarks that measure the
// server's threads and descriptors from outside (devicelink/testing/ProcessUsage.h): the child tells its port through one pipe and serves until
// the other one closes.

#include <devicelink/DeviceServer.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zintorel::bench {

// The server process of a run, and the write end of the pipe that keeps it serving.
struct ServerProcess {
    pid_t pid;
    std::uint16_t port;
    int stopPipe;
};

inline void StopServer(ServerProcess const& server)
{
    close(server.stopPipe);
    kill(server.pid, SIGKILL);
    waitpid(server.pid, nullptr, 0);
}

// In the child: listens, tells the port through `portPipe`, serves until `stopPipe` closes and ends the
// child. `whileServing` runs on the child's main thread once the server serves (it may start threads).
template<typename WhileServing>
[[noreturn]] void ServeUntilStopped(devicelink::DeviceServer& server, int portPipe, int stopPipe, WhileServing whileServing)
{
    if (server.Listen().HasError())
        _exit(1);
    std::uint16_t port = server.BoundPort();
    (void)!write(portPipe, &port, sizeof port);
    std::thread serving([&] { (void)server.Serve(); });
    whileServing();
    char byte;
    while (read(stopPipe, &byte, 1) > 0) { }
    _exit(0);
}

// Forks the server, whose child runs `runServer(portPipe, stopPipe)` (which never returns), and waits until
// it listens; nothing, with the reason on standard error, when it could not.
template<typename RunServer>
std::optional<ServerProcess> StartServer(RunServer runServer)
{
    int portPipe[2], stopPipe[2];
    if (pipe(portPipe) != 0) {
        std::perror("pipe");
        return std::nullopt;
    }
    if (pipe(stopPipe) != 0) {
        std::perror("pipe");
        close(portPipe[0]);
        close(portPipe[1]);
        return std::nullopt;
    }
    pid_t const child = fork();
    if (child < 0) {
        std::perror("fork");
        for (int descriptor : { portPipe[0], portPipe[1], stopPipe[0], stopPipe[1] })
            close(descriptor);
        return std::nullopt;
    }
    if (child == 0) {
        close(portPipe[0]);
        close(stopPipe[1]);
        runServer(portPipe[1], stopPipe[0]);
    }
    close(portPipe[1]);
    close(stopPipe[0]);
    std::uint16_t port = 0;
    bool const told = read(portPipe[0], &port, sizeof port) == sizeof port;
    close(portPipe[0]);
    ServerProcess const server { child, port, stopPipe[1] };
    if (!told) {
        std::fprintf(stderr, "the server did not start listening\n");
        StopServer(server);
        return std::nullopt;
    }
    return server;
}

} // namespace zintorel::bench
