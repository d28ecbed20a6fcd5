#include <devicelink/DeviceServer.h>

#include "IoRuntime.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zintorel::devicelink {

namespace {

using Clock = std::chrono::steady_clock;

// The threads that run every upgraded connection's reads, writes and timers. Their handlers never block,
// so a couple serve any number of boards; the waiting happens on each connection's own thread.
constexpr unsigned IoThreadCount = 2;

// After a failure that passes (out of descriptors or memory), accepting is retried after a pause that
// doubles from the first to the last value, as long as the failures go on.
constexpr std::chrono::milliseconds AcceptRetryFirstDelay { 5 };
constexpr std::chrono::milliseconds AcceptRetryLastDelay { 1000 };

bool IsPassingAcceptFailure(beast::error_code ec)
{
    return ec == net::error::connection_aborted || ec == net::error::no_descriptors
        || ec == net::error::no_buffer_space || ec == net::error::no_memory
        || ec == std::errc::too_many_files_open_in_system || ec == net::error::interrupted
        || ec == net::error::try_again;
}

// Sockets are close-on-exec from the moment they exist: the program starts other processes while it runs
// (the window's helper processes), and none of them may inherit the device port or a board's connection, or
// the port would go on accepting after a shutdown and a board would not see its connection close.
void OpenCloseOnExec(tcp::acceptor& socket, tcp const& protocol, beast::error_code& ec)
{
    int const descriptor = ::socket(protocol.family(), SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (descriptor < 0) {
        ec.assign(errno, beast::system_category());
        return;
    }
    socket.assign(protocol, descriptor, ec);
    if (ec)
        ::close(descriptor);
}

bool IsPeerGone(beast::error_code ec)
{
    return ec == http::error::end_of_stream || ec == net::error::eof || ec == net::error::connection_reset
        || ec == net::error::broken_pipe;
}

// What the thread of a connection whose request was read owns. The runtime comes first so that it goes
// last: the socket must not outlive the I/O context it belongs to.
struct ConnectionTask {
    std::shared_ptr<IoRuntime> runtime;
    std::shared_ptr<DeviceSocketHandler> handler;
    tcp::socket socket;
    beast::flat_buffer readAhead;
    HttpRequest request;
    bool malformed { false };
};

// The body of that thread: hand the request to the handler, which keeps the thread for as long as the board
// stays connected.
void ServeConnection(ConnectionTask& task)
{
    ResponseWriter response(std::move(task.socket), task.runtime, std::move(task.readAhead));
    if (task.malformed) {
        // Not HTTP at all, or too large: answered as a bad request, like any server would.
        (void)response.WriteError(HttpRequest { http::verb::get, "/", 11 }, http::status::bad_request);
        return;
    }
    task.handler->ServeHTTP(response, task.request);
}

class PendingRequest;

// The connections whose request is being read, oldest first. Serve waits, before it returns, until none is
// left, so the list (owned by the acceptor) outlives every one of them.
class PendingRequests {
public:
    PendingRequests(std::shared_ptr<IoRuntime> runtime, std::shared_ptr<DeviceSocketHandler> handler,
        DeviceServerOptions options)
        : runtime(std::move(runtime))
        , handler(std::move(handler))
        , options(options)
    {
    }

    // Reads the request of a connection just accepted; closes none.
    void Admit(tcp::socket socket);

    struct Eviction {
        std::size_t closed { 0 };
        // When more than the limit are left: the time at which the oldest of them turns the given age.
        std::optional<Clock::time_point> nextDue;
    };
    // While more than the limit wait, closes those that have waited for at least the given age, oldest
    // first.
    Eviction EvictOldest(Clock::duration minimumAge);

    // Closes every connection still waiting and waits until they are gone.
    void CloseAll();

    std::shared_ptr<IoRuntime> const runtime;
    std::shared_ptr<DeviceSocketHandler> const handler;
    DeviceServerOptions const options;

private:
    friend class PendingRequest;

    // Takes the request off the list, if it is still on it.
    void Unlist(PendingRequest& request);
    void Born();
    void Gone();

    std::mutex mutex;
    std::condition_variable changed;
    std::list<std::shared_ptr<PendingRequest>> waiting;
    std::size_t live { 0 };
};

// One connection whose request is being read, on its strand; it holds no thread.
class PendingRequest : public std::enable_shared_from_this<PendingRequest> {
public:
    PendingRequest(PendingRequests& list, tcp::socket socket)
        : registration(list)
        , socket(std::move(socket))
        , deadline(this->socket.get_executor())
    {
        parser.header_limit(UpgradeRequestHeaderLimit);
        parser.body_limit(0);
    }

    void Start()
    {
        net::dispatch(socket.get_executor(), [self = shared_from_this()] {
            self->deadline.expires_after(self->registration.list.options.requestTimeLimit);
            self->deadline.async_wait([self](beast::error_code ec) {
                if (!ec)
                    self->Drop();
            });
            // Only the header is read: a request that goes on with a body is refused.
            http::async_read_header(self->socket, self->buffer, self->parser,
                [self](beast::error_code ec, std::size_t) { self->OnRead(ec); });
        });
    }

    // Closes the connection unless its request has been read; the read under way then fails.
    void Evict()
    {
        net::dispatch(socket.get_executor(), [self = shared_from_this()] { self->Drop(); });
    }

    Clock::time_point const admitted { Clock::now() };
    bool listed { false }; // guarded by the list's mutex
    std::list<std::shared_ptr<PendingRequest>>::iterator position;

private:
    // Counts the request as live from first to last: declared first, it goes after the socket and timer.
    struct Registration {
        explicit Registration(PendingRequests& list)
            : list(list)
        {
            list.Born();
        }
        ~Registration() { list.Gone(); }
        PendingRequests& list;
    };

    void Drop()
    {
        if (finished)
            return;
        dropped = true;
        beast::error_code ignored;
        socket.close(ignored);
    }

    void OnRead(beast::error_code ec)
    {
        finished = true;
        deadline.cancel();
        auto& list = registration.list;
        list.Unlist(*this);
        if (dropped || (ec && IsPeerGone(ec)))
            return;
        // Not HTTP, a header past the limit, or a body to follow.
        bool const refused = ec.failed() || !parser.is_done();
        try {
            auto task = std::make_unique<ConnectionTask>(ConnectionTask { list.runtime, list.handler, std::move(socket),
                std::move(buffer), refused ? HttpRequest {} : parser.release(), refused });
            std::thread([task = std::move(task)] { ServeConnection(*task); }).detach();
        } catch (std::system_error const&) {
            // No thread to serve it: the connection is dropped.
        }
    }

    Registration registration;
    tcp::socket socket;
    net::steady_timer deadline;
    // Holds the header and whatever came right behind it, up to the header limit.
    beast::flat_buffer buffer { UpgradeRequestHeaderLimit };
    http::request_parser<http::string_body> parser;
    bool finished { false };
    bool dropped { false };
};

void PendingRequests::Admit(tcp::socket socket)
{
    auto request = std::make_shared<PendingRequest>(*this, std::move(socket));
    {
        std::lock_guard lock(mutex);
        waiting.push_back(request);
        request->position = std::prev(waiting.end());
        request->listed = true;
    }
    request->Start();
}

PendingRequests::Eviction PendingRequests::EvictOldest(Clock::duration minimumAge)
{
    auto const limit = std::max<std::size_t>(options.pendingRequestLimit, 1);
    auto const now = Clock::now();
    std::vector<std::shared_ptr<PendingRequest>> closing;
    Eviction eviction;
    {
        std::lock_guard lock(mutex);
        while (waiting.size() > limit && now - waiting.front()->admitted >= minimumAge) {
            closing.push_back(std::move(waiting.front()));
            waiting.pop_front();
            closing.back()->listed = false;
        }
        if (waiting.size() > limit)
            eviction.nextDue = waiting.front()->admitted + minimumAge;
    }
    eviction.closed = closing.size();
    for (auto& request : closing)
        request->Evict();
    return eviction;
}

void PendingRequests::Unlist(PendingRequest& request)
{
    std::lock_guard lock(mutex);
    if (!request.listed)
        return;
    request.listed = false;
    waiting.erase(request.position);
}

void PendingRequests::Born()
{
    std::lock_guard lock(mutex);
    ++live;
}

void PendingRequests::Gone()
{
    std::lock_guard lock(mutex);
    --live;
    changed.notify_all();
}

void PendingRequests::CloseAll()
{
    std::list<std::shared_ptr<PendingRequest>> closing;
    {
        std::lock_guard lock(mutex);
        closing.swap(waiting);
        for (auto& request : closing)
            request->listed = false;
    }
    for (auto& request : closing)
        request->Evict();
    closing.clear();
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return live == 0; });
}

struct ListenAddress {
    std::string host;
    std::string port;
};

Result<ListenAddress> ParseListenAddress(std::string_view address)
{
    auto colon = address.rfind(':');
    if (colon == std::string_view::npos)
        return Error { std::string(ErrorKind::ListenFailed), "the listen address \"" + std::string(address) + "\" has no port" };
    auto host = address.substr(0, colon);
    auto port = address.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    unsigned number = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (port.empty() || ec != std::errc {} || end != port.data() + port.size() || number > 65535)
        return Error { std::string(ErrorKind::ListenFailed), "the listen address \"" + std::string(address) + "\" has no valid port" };
    return ListenAddress { std::string(host), std::string(port) };
}

} // namespace

// The listening socket with its own small event loop, which runs on the thread that calls Serve.
struct DeviceServer::Acceptor {
    net::io_context acceptContext;
    tcp::acceptor acceptor { acceptContext };
    net::steady_timer retryTimer { acceptContext };
    std::chrono::milliseconds retryDelay { 0 };
    bool retrying { false };
    // Set for the time at which the oldest of the connections over the pending limit turns the eviction age.
    net::steady_timer evictionTimer { acceptContext };
    bool evictionArmed { false };
    std::atomic<bool> shutdownRequested { false };
    std::atomic<std::uint16_t> boundPort { 0 };
    Status result {};
    std::shared_ptr<IoRuntime> runtime;
    std::unique_ptr<PendingRequests> pending;

    void DoAccept()
    {
        // The acceptor waits for a connection and takes it itself, so that the new socket is close-on-exec
        // from the start; each connection gets a strand of the I/O threads as its executor.
        acceptor.async_wait(tcp::acceptor::wait_read, [this](beast::error_code ec) {
            if (ec)
                return OnAccept(ec, tcp::socket(runtime->Context()));
            int const descriptor = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
            if (descriptor < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return DoAccept(); // taken back by the peer before it was accepted
                return OnAccept(beast::error_code(errno, beast::system_category()), tcp::socket(runtime->Context()));
            }
            tcp::socket socket(net::make_strand(runtime->Context()));
            socket.assign(acceptor.local_endpoint(ec).protocol(), descriptor, ec);
            if (ec)
                ::close(descriptor);
            OnAccept(ec, std::move(socket));
        });
    }

    void OnAccept(beast::error_code ec, tcp::socket socket)
    {
        if (shutdownRequested)
            return Closed();
        if (ec && IsPassingAcceptFailure(ec)) {
            retryDelay = std::clamp(retryDelay * 2, AcceptRetryFirstDelay, AcceptRetryLastDelay);
            retrying = true;
            retryTimer.expires_after(retryDelay);
            // Cancelled by Shutdown, or by an eviction that gives descriptors back.
            retryTimer.async_wait([this](beast::error_code) {
                retrying = false;
                if (shutdownRequested)
                    return Closed();
                DoAccept();
            });
            return;
        }
        if (ec) {
            result = Error { std::string(ErrorKind::AcceptFailed), "accepting a device connection failed: " + ec.message() };
            beast::error_code ignored;
            acceptor.close(ignored);
            evictionTimer.cancel();
            return;
        }
        retryDelay = std::chrono::milliseconds { 0 };
        // Board messages and commands are small and wanted at once: no coalescing delay.
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        try {
            pending->Admit(std::move(socket));
        } catch (std::bad_alloc const&) {
            // No memory to read its request: the connection is dropped and accepting goes on.
        }
        KeepPendingBound();
        DoAccept();
    }

    // Closes the connections over the pending limit that have waited for the eviction age, and sets the
    // eviction timer for the next of them. The oldest left only grows older, so a timer already set is
    // never too late.
    void KeepPendingBound()
    {
        auto const eviction = pending->EvictOldest(pending->options.evictionAge);
        if (eviction.closed > 0 && retrying) {
            // Accepting waits for descriptors, and some are being given back: try again at once.
            retryDelay = std::chrono::milliseconds { 0 };
            retryTimer.cancel();
        }
        if (!eviction.nextDue || evictionArmed)
            return;
        evictionArmed = true;
        evictionTimer.expires_at(*eviction.nextDue);
        evictionTimer.async_wait([this](beast::error_code ec) {
            evictionArmed = false;
            if (ec || shutdownRequested)
                return;
            KeepPendingBound();
        });
    }

    void Closed() { result = Error { std::string(ErrorKind::ServerClosed), "the device server was shut down" }; }
};

DeviceServer::DeviceServer(std::string listenAddress, std::shared_ptr<DeviceSocketHandler> handler, DeviceServerOptions options)
    : listenAddress(std::move(listenAddress))
    , runtime(IoRuntime::Make(IoThreadCount))
    , acceptor(std::make_unique<Acceptor>())
{
    acceptor->runtime = runtime;
    acceptor->pending = std::make_unique<PendingRequests>(runtime, std::move(handler), options);
}

DeviceServer::~DeviceServer() = default;

Status DeviceServer::Listen()
{
    auto address = ParseListenAddress(listenAddress);
    ZINTOREL_RETURN_IF_ERROR(address);
    auto const& [host, port] = address.Value();
    auto fail = [&](std::string const& what, beast::error_code ec) -> Error {
        beast::error_code ignored;
        acceptor->acceptor.close(ignored);
        return Error { std::string(ErrorKind::ListenFailed), "listening on " + listenAddress + " failed: " + what + ": " + ec.message() };
    };

    beast::error_code ec;
    tcp::endpoint endpoint;
    auto& socket = acceptor->acceptor;
    if (host.empty()) {
        // Every interface: one dual-stack socket where the machine has IPv6, IPv4 alone where it has not.
        endpoint = tcp::endpoint(tcp::v6(), static_cast<std::uint16_t>(std::stoi(port)));
        OpenCloseOnExec(socket, endpoint.protocol(), ec);
        if (!ec)
            socket.set_option(net::ip::v6_only(false), ec);
        if (ec) {
            beast::error_code ignored;
            socket.close(ignored);
            endpoint = tcp::endpoint(tcp::v4(), endpoint.port());
            ec = {};
            OpenCloseOnExec(socket, endpoint.protocol(), ec);
        }
    } else {
        tcp::resolver resolver(acceptor->acceptContext);
        auto results = resolver.resolve(host, port, tcp::resolver::numeric_service, ec);
        if (ec)
            return fail("resolving the host", ec);
        endpoint = *results.begin();
        OpenCloseOnExec(socket, endpoint.protocol(), ec);
    }
    if (ec)
        return fail("opening the socket", ec);
    socket.set_option(net::socket_base::reuse_address(true), ec);
    if (ec)
        return fail("setting the socket up", ec);
    socket.bind(endpoint, ec);
    if (ec)
        return fail("binding", ec);
    socket.listen(net::socket_base::max_listen_connections, ec);
    if (ec)
        return fail("listening", ec);
    // Taking connections by hand after a wait must never block the accepting thread.
    socket.non_blocking(true, ec);
    if (ec)
        return fail("setting the socket up", ec);
    auto local = socket.local_endpoint(ec);
    if (ec)
        return fail("reading the bound address", ec);
    acceptor->boundPort = local.port();
    return {};
}

std::uint16_t DeviceServer::BoundPort() const
{
    return acceptor->boundPort;
}

Status DeviceServer::Serve()
{
    if (acceptor->shutdownRequested)
        return Error { std::string(ErrorKind::ServerClosed), "the device server was shut down" };
    if (!acceptor->acceptor.is_open())
        return Error { std::string(ErrorKind::ListenFailed), "the device server is not listening on " + listenAddress };

    acceptor->result = {};
    acceptor->DoAccept();
    acceptor->acceptContext.restart();
    acceptor->acceptContext.run();
    acceptor->pending->CloseAll();
    if (acceptor->result.HasValue())
        acceptor->Closed();
    return acceptor->result;
}

Status DeviceServer::ListenAndServe()
{
    ZINTOREL_RETURN_IF_ERROR(Listen());
    return Serve();
}

void DeviceServer::Shutdown()
{
    acceptor->shutdownRequested = true;
    net::post(acceptor->acceptContext, [this] {
        beast::error_code ignored;
        acceptor->acceptor.close(ignored);
        acceptor->retryTimer.cancel();
        acceptor->evictionTimer.cancel();
    });
}

} // namespace zintorel::devicelink
