#pragma once

// Carries the page's calls to the bound object, never on the window's thread. A message holds the calls of
// one turn of the page's event loop (shell/PageCall.h). Calls that may wait (a dialog, a board command)
// start at once, each on a thread of its own that runs no other call meanwhile, up to a limit of such
// threads; past it they wait their turn. They answer later under a ticket. The others run one after another
// on one thread of their own, which the calls that wait never take, in the order the page made them, message
// after message; the message's answer goes back through the poster, which runs the reply on the window's
// thread, once they have all returned.
//
// A ticket belongs to the page that got it. When the page loads anew (or goes), the tickets of the page
// before are dropped: their answers are thrown away when they come, and a wait of theirs still pending is
// answered with an error. An answer that no wait claims within a time limit is dropped too; the bridge looks
// for such answers whenever a message or an answer comes.

#include <zintorel/Result.h>

#include <chrono>
#include <cstddef>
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

    // How long an answer waits for the page to claim it.
    static constexpr std::chrono::milliseconds UnclaimedAnswerLimit { std::chrono::minutes(1) };
    // How many calls that may wait run at once.
    static constexpr std::size_t WaitingCallThreadLimit = 64;

    struct Limits {
        std::chrono::milliseconds unclaimedAnswerTime { UnclaimedAnswerLimit };
        std::size_t waitingCallThreads { WaitingCallThreadLimit };
    };

    // What the bridge holds for tickets.
    struct Held {
        std::size_t tickets { 0 }; // calls whose answer has not gone to the page
        std::size_t answers { 0 }; // answers that wait for the page's "wait"
        std::size_t answerBytes { 0 };
    };

    CallBridge(Dispatch dispatch, MayWait mayWait, Poster poster);
    CallBridge(Dispatch dispatch, MayWait mayWait, Poster poster, Limits limits);
    // Waits for every call to end.
    ~CallBridge();
    CallBridge(CallBridge const&) = delete;
    CallBridge& operator=(CallBridge const&) = delete;

    // Takes one message of the page and replies to it once: a message of calls once the calls that do not
    // wait have returned, a "wait" message once its call has. A message without a call that runs later is
    // answered at once, without a thread.
    void Submit(std::string message, Reply reply);

    // The page has loaded anew or gone: drops the tickets handed out before. Called on the window's thread.
    void NewPage();

    // Whether no call runs or waits for a thread.
    bool Idle() const;

    Held HeldForTickets() const;

private:
    struct Shared;
    struct Batch;
    void Wait(std::uint64_t ticket, Reply reply);
    std::shared_ptr<Shared> m_shared;
};

} // namespace zintorel::shell
