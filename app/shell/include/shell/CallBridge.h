#pragma once

// Carries the page's calls to the bound object, never on the window's thread. A message holds the calls of
// one turn of the page's event loop (shell/PageCall.h). Calls that may wait (a dialog, a board command)
// start at once, each on a thread of its own that runs no other call meanwhile, and answer later under a
// ticket. The others run one after another on one thread, in the order the page made them, message after
// message; the message's answer goes back through the poster, which runs the reply on the window's thread,
// once they have all returned.

#include <zintorel/Result.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zintorel::shell {

class CallBridge {
public:
    // Runs the bound method at the index with the JSON argument array: its JSON result, or the error whose
    // message the page receives.
    using Dispatch = std::function<Result<std::string>(std::int64_t index, std::string_view argumentsJson)>;
    // Whether the method at the index may wait; empty: every call may.
    using MayWait = std::function<bool(std::int64_t index)>;
    // Runs a task on the window's thread.
    using Poster = std::function<void(std::function<void()>)>;
    // Hands an encoded answer to the page.
    using Reply = std::function<void(std::string answer)>;

    CallBridge(Dispatch dispatch, MayWait mayWait, Poster poster);

    // Takes one message of the page and replies to it once: a message of calls once the calls that do not
    // wait have returned, a "wait" message once its call has. A message without a call that runs later is
    // answered at once, without a thread.
    void Submit(std::string message, Reply reply);

private:
    struct Shared;
    struct Batch;
    void Wait(std::uint64_t ticket, Reply reply);
    std::shared_ptr<Shared> m_shared;
};

} // namespace zintorel::shell
