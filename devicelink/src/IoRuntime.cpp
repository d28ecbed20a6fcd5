#include "IoRuntime.h"

#include <algorithm>
#include <system_error>

namespace zintorel::devicelink {

std::shared_ptr<IoRuntime> IoRuntime::Make(unsigned threadCount)
{
    return std::shared_ptr<IoRuntime>(new IoRuntime(threadCount), [](IoRuntime* runtime) {
        if (!runtime->RunsOnThisThread()) {
            delete runtime;
            return;
        }
        // The handler that let go of it returns first; then the thread's run ends and it can be joined.
        try {
            std::thread([runtime] { delete runtime; }).detach();
        } catch (std::system_error const&) {
            // No thread to join them: the runtime is left to the end of the process.
        }
    });
}

IoRuntime::IoRuntime(unsigned threadCount)
    : workGuard(net::make_work_guard(ioContext))
{
    threads.reserve(threadCount);
    for (unsigned i = 0; i < threadCount; ++i)
        threads.emplace_back([this] { ioContext.run(); });
}

IoRuntime::~IoRuntime()
{
    workGuard.reset();
    ioContext.stop();
    for (auto& thread : threads)
        thread.join();
}

bool IoRuntime::RunsOnThisThread() const
{
    auto const self = std::this_thread::get_id();
    return std::any_of(threads.begin(), threads.end(), [self](std::thread const& thread) { return thread.get_id() == self; });
}

} // namespace zintorel::devicelink
