#include "IoRuntime.h"

namespace zintorel::devicelink {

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

} // namespace zintorel::devicelink
