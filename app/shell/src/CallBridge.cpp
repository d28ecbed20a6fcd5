#include <shell/CallBridge.h>
#include <shell/PageCall.h>
#include <shell/ShellErrors.h>

#include "WorkerThreads.h"

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace zintorel::shell {

namespace {

Error NoThread(std::system_error const& error)
{
    return Error { std::string(ErrorKind::BadCall), std::string("no thread for the call: ") + error.what() };
}

} // namespace

struct CallBridge::Shared {
    using Clock = std::chrono::steady_clock;

    Shared(Dispatch dispatchCall, MayWait mayWaitCall, Poster postAnswer, Limits bridgeLimits)
        : dispatch(std::move(dispatchCall))
        , mayWait(std::move(mayWaitCall))
        , poster(std::move(postAnswer))
        , limits(bridgeLimits)
        , waitingCalls(bridgeLimits.waitingCallThreads)
    {
    }

    // A call that may wait: its answer once it has returned, and the reply of the page's "wait" message
    // once that has come; whichever comes second sends the answer.
    struct Waiting {
        std::optional<std::string> answer;
        Reply reply;
    };

    Dispatch dispatch;
    MayWait mayWait;
    Poster poster;
    Limits const limits;
    // The calls that may wait run here; the others on a thread of their own, so that no number of waiting
    // calls holds them up.
    WorkerThreads waitingCalls;
    WorkerThreads inOrderThread { 1 };
    TaskSequence inOrder { inOrderThread };

    mutable std::mutex waitingMutex;
    std::uint64_t nextTicket { 0 };
    std::unordered_map<std::uint64_t, Waiting> waiting;
    // The answers held for a "wait" to come, oldest first, with the time each came; an entry whose answer
    // has been claimed meanwhile is skipped.
    std::deque<std::pair<Clock::time_point, std::uint64_t>> unclaimed;

    bool CallMayWait(std::int64_t index) const { return !mayWait || mayWait(index); }

    // Starts the call on a thread of its own: the two answer elements for the message, a ticket or an error.
    std::string StartWaiting(std::shared_ptr<Shared> const& self, PageCall const& call)
    {
        std::uint64_t ticket = 0;
        {
            std::scoped_lock lock(waitingMutex);
            ticket = nextTicket++;
            waiting.emplace(ticket, Waiting {});
        }
        try {
            // The worker keeps the dispatcher alive through the shared state.
            waitingCalls.Run([self, ticket, index = call.index, arguments = std::string(call.argumentsJson)] {
                auto answer = EncodeWaitAnswer(self->dispatch(index, arguments));
                self->poster([self, ticket, answer = std::move(answer)]() mutable { self->Complete(ticket, std::move(answer)); });
            });
        } catch (std::system_error const& error) {
            std::scoped_lock lock(waitingMutex);
            waiting.erase(ticket);
            std::string answer;
            AppendCallAnswer(answer, NoThread(error));
            return answer;
        }
        return "2," + std::to_string(ticket);
    }

    // Drops the answers held longer than the limit; called with waitingMutex held. The answers go to
    // `dropped`, to be freed once the lock is released.
    void DropUnclaimed(Clock::time_point now, std::vector<std::string>& dropped)
    {
        while (!unclaimed.empty() && now - unclaimed.front().first >= limits.unclaimedAnswerTime) {
            auto found = waiting.find(unclaimed.front().second);
            unclaimed.pop_front();
            if (found == waiting.end() || !found->second.answer)
                continue;
            dropped.push_back(std::move(*found->second.answer));
            waiting.erase(found);
        }
    }

    void DropUnclaimed()
    {
        std::vector<std::string> dropped;
        std::scoped_lock lock(waitingMutex);
        DropUnclaimed(Clock::now(), dropped);
    }

    void Complete(std::uint64_t ticket, std::string answer)
    {
        std::vector<std::string> dropped;
        Reply reply;
        {
            std::scoped_lock lock(waitingMutex);
            auto const now = Clock::now();
            DropUnclaimed(now, dropped);
            auto found = waiting.find(ticket);
            // The ticket's page has gone: the answer is thrown away.
            if (found == waiting.end())
                return;
            if (!found->second.reply) {
                found->second.answer = std::move(answer);
                unclaimed.emplace_back(now, ticket);
                return;
            }
            reply = std::move(found->second.reply);
            waiting.erase(found);
        }
        reply(std::move(answer));
    }
};

// One message of calls, kept until its answer is sent: the calls' argument texts point into it.
struct CallBridge::Batch {
    struct Slot {
        PageCall call;
        bool runsInOrder { false };
        std::string answer; // the two answer elements of a call that does not run in order
    };

    std::string message;
    Reply reply;
    std::vector<Slot> slots;

    // The answer to the message; the calls that run in order run now, one after another.
    std::string Answer(Dispatch const& dispatch) const
    {
        std::string answers = "[";
        answers.reserve(slots.size() * 12 + 2);
        for (auto const& slot : slots) {
            if (answers.size() > 1)
                answers += ',';
            if (slot.runsInOrder)
                AppendCallAnswer(answers, dispatch(slot.call.index, slot.call.argumentsJson));
            else
                answers += slot.answer;
        }
        answers += ']';
        return answers;
    }
};

CallBridge::CallBridge(Dispatch dispatch, MayWait mayWait, Poster poster)
    : CallBridge(std::move(dispatch), std::move(mayWait), std::move(poster), Limits {})
{
}

CallBridge::CallBridge(Dispatch dispatch, MayWait mayWait, Poster poster, Limits limits)
    : m_shared(std::make_shared<Shared>(std::move(dispatch), std::move(mayWait), std::move(poster), limits))
{
}

CallBridge::~CallBridge()
{
    m_shared->waitingCalls.Stop();
    m_shared->inOrderThread.Stop();
}

void CallBridge::NewPage()
{
    std::vector<Reply> orphaned;
    decltype(m_shared->waiting) dropped;
    {
        std::scoped_lock lock(m_shared->waitingMutex);
        for (auto& [ticket, entry] : m_shared->waiting) {
            if (entry.reply)
                orphaned.push_back(std::move(entry.reply));
        }
        dropped.swap(m_shared->waiting);
        m_shared->unclaimed.clear();
    }
    for (auto& reply : orphaned)
        reply(EncodeWaitAnswer(Error { std::string(ErrorKind::BadCall), "the page that waited for the call has gone" }));
}

bool CallBridge::Idle() const
{
    return m_shared->waitingCalls.Idle() && m_shared->inOrderThread.Idle();
}

CallBridge::Held CallBridge::HeldForTickets() const
{
    std::scoped_lock lock(m_shared->waitingMutex);
    Held held { .tickets = m_shared->waiting.size() };
    for (auto const& [ticket, entry] : m_shared->waiting) {
        if (entry.answer) {
            ++held.answers;
            held.answerBytes += entry.answer->size();
        }
    }
    return held;
}

void CallBridge::Submit(std::string message, Reply reply)
{
    m_shared->DropUnclaimed();
    if (auto ticket = DecodeWaitMessage(message)) {
        Wait(*ticket, std::move(reply));
        return;
    }

    auto batch = std::make_shared<Batch>();
    batch->message = std::move(message);
    batch->reply = std::move(reply);
    auto lines = SplitCallLines(batch->message);
    batch->slots.resize(lines.size());
    bool anyInOrder = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto& slot = batch->slots[i];
        auto call = DecodePageCall(lines[i]);
        if (call.HasError()) {
            AppendCallAnswer(slot.answer, call.GetError());
        } else if (m_shared->CallMayWait(call.Value().index)) {
            slot.answer = m_shared->StartWaiting(m_shared, call.Value());
        } else {
            slot.call = call.Value();
            slot.runsInOrder = true;
            anyInOrder = true;
        }
    }
    if (!anyInOrder) {
        batch->reply(batch->Answer(m_shared->dispatch));
        return;
    }

    try {
        m_shared->inOrder.Run([shared = m_shared, batch] {
            auto answer = batch->Answer(shared->dispatch);
            shared->poster([batch, answer = std::move(answer)]() mutable { batch->reply(std::move(answer)); });
        });
    } catch (std::system_error const& error) {
        for (auto& slot : batch->slots) {
            if (!slot.runsInOrder)
                continue;
            slot.runsInOrder = false;
            AppendCallAnswer(slot.answer, NoThread(error));
        }
        batch->reply(batch->Answer(m_shared->dispatch));
    }
}

void CallBridge::Wait(std::uint64_t ticket, Reply reply)
{
    std::optional<std::string> answer;
    {
        std::scoped_lock lock(m_shared->waitingMutex);
        auto found = m_shared->waiting.find(ticket);
        // A ticket is waited for once; a second wait is answered as one for no call.
        if (found != m_shared->waiting.end() && !found->second.reply) {
            if (!found->second.answer) {
                found->second.reply = std::move(reply);
                return;
            }
            answer = std::move(found->second.answer);
            m_shared->waiting.erase(found);
        }
    }
    if (!answer)
        answer = EncodeWaitAnswer(Error { std::string(ErrorKind::BadCall), "no call waits under the ticket " + std::to_string(ticket) });
    reply(std::move(*answer));
}

} // namespace zintorel::shell
