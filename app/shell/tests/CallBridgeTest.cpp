/*
 * Drives the bridge with text messages and checks the texts it answers with. A message holds one
 * call per line, an index and its argument text with a tab between, and its answer is a flat JSON
 * array of pairs: 0 and a result, 1 and an error text, or 2 and a ticket. A call that the wait
 * rule picks gets a ticket at once, and a later "wait N" message fetches its result. Answers
 * collects the replies, while Gate holds chosen calls inside the dispatcher, so that the tests
 * decide which call returns first. Both must outlive the bridge, whose callbacks refer to them.
 */
#include <shell/CallBridge.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace zintorel;
using namespace zintorel::shell;
using namespace std::chrono_literals;

namespace {

// Collects the answers that the bridge posts, as the window's thread would run them.
struct Answers {
    // Guards texts, which grows on whatever thread delivers a reply.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> texts;

    CallBridge::Poster Poster()
    {
        // Runs the posted task right on the posting thread, so no window loop is needed, but
        // replies can then arrive on worker threads.
        return [](std::function<void()> const& task) { task(); };
    }
    CallBridge::Reply Reply()
    {
        return [this](std::string answer) {
            std::scoped_lock lock(mutex);
            texts.push_back(std::move(answer));
            changed.notify_all();
        };
    }
    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        // The count is the total since texts was last empty, not the number of new replies; false
        // means that ten seconds passed without reaching it.
        return changed.wait_for(lock, 10s, [&] { return texts.size() >= count; });
    }
    std::size_t Count()
    {
        std::scoped_lock lock(mutex);
        return texts.size();
    }
    std::string At(std::size_t i)
    {
        std::scoped_lock lock(mutex);
        // Copied under the lock, because a later reply may make the vector move its elements.
        return texts.at(i);
    }
};

// Calls at indices from 100 up may wait.
bool HighIndicesWait(std::int64_t index)
{
    return index >= 100;
}

// A gate that calls wait at until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::int64_t> open;
    std::set<std::int64_t> arrived;

    bool Pass(std::int64_t index)
    {
        std::unique_lock lock(mutex);
        // Noted before the wait, so Arrived(index) proves that the call is inside the dispatcher
        // while its gate may still be shut.
        arrived.insert(index);
        changed.notify_all();
        // An opened index stays open, so Open may come before Pass. After ten seconds this gives
        // false, which the dispatchers turn into an error, so a broken test fails instead of
        // hanging.
        return changed.wait_for(lock, 10s, [&] { return open.contains(index); });
    }
    void Open(std::int64_t index)
    {
        std::scoped_lock lock(mutex);
        open.insert(index);
        // Calls at several indices and the test itself share this one condition variable; waking a
        // single waiter could pick one whose index is still shut.
        changed.notify_all();
    }
    bool Arrived(std::int64_t index)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return arrived.contains(index); });
    }
};

} // namespace

TEST(CallBridgeTest, CallsOfAMessageRunInTheirOrderOnOneThreadAndAnswerTogether)
{
    Answers answers;
    std::mutex mutex;
    std::vector<std::string> ran;
    std::set<std::thread::id> threads;
    auto const caller = std::this_thread::get_id();
    CallBridge bridge(
        [&](std::int64_t index, std::string_view arguments) -> Result<std::string> {
            std::scoped_lock lock(mutex);
            threads.insert(std::this_thread::get_id());
            ran.push_back(std::to_string(index) + std::string(arguments));
            return "[" + std::to_string(index) + "," + std::string(arguments) + "]";
        },
        HighIndicesWait, answers.Poster());

    // The argument text is whatever follows the tab, so "null" serves as well as an array.
    bridge.Submit("12\t[1]\n5\t[\"AND\"]\n12\tnull", answers.Reply());
    bridge.Submit("7\t[]", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(2));
    // The dispatcher's text goes into the answer unquoted: index 12 with [1] returns [12,[1]],
    // which becomes the pair 0,[12,[1]].
    EXPECT_EQ(answers.At(0), R"([0,[12,[1]],0,[5,["AND"]],0,[12,null]])");
    EXPECT_EQ(answers.At(1), R"([0,[7,[]]])");
    std::scoped_lock lock(mutex);
    EXPECT_EQ(ran, (std::vector<std::string> { "12[1]", R"(5["AND"])", "12null", "7[]" }));
    EXPECT_FALSE(threads.contains(caller));
}

TEST(CallBridgeTest, ACallThatWaitsHoldsNeitherItsMessageNorLaterOnes)
{
    Answers answers;
    Gate gate;
    CallBridge bridge(
        [&](std::int64_t index, std::string_view) -> Result<std::string> {
            if (index >= 100 && !gate.Pass(index))
                return Error { "Test", "never opened" };
            return std::to_string(index);
        },
        HighIndicesWait, answers.Poster());

    bridge.Submit("1\t[]\n100\t[]\n2\t[]", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(1));
    // Read in pairs: 0,1 is the result of call 1; 2,0 gives call 100 the ticket 0; 0,2 is the
    // result of call 2, which ran although call 100 is still held.
    EXPECT_EQ(answers.At(0), "[0,1,2,0,0,2]");
    bridge.Submit("3\t[]", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(2));
    EXPECT_EQ(answers.At(1), "[0,3]");

    // The page asks for the answer before the call has returned, and gets it once it has.
    bridge.Submit("wait 0", answers.Reply());
    ASSERT_TRUE(gate.Arrived(100));
    // The gate is still shut, so a third text here would be an answer given before the call
    // returned.
    EXPECT_EQ(answers.Count(), 2u);
    gate.Open(100);
    ASSERT_TRUE(answers.WaitFor(3));
    EXPECT_EQ(answers.At(2), "[0,100]");
}

TEST(CallBridgeTest, CallsThatWaitRunTogetherAndAnswerTheirOwnTicketsInAnyOrder)
{
    Answers answers;
    Gate gate;
    CallBridge bridge(
        [&](std::int64_t index, std::string_view arguments) -> Result<std::string> {
            if (!gate.Pass(index))
                return Error { "Test", "never opened" };
            return "[" + std::to_string(index) + "," + std::string(arguments) + "]";
        },
        HighIndicesWait, answers.Poster());

    // Several rounds, so that later rounds find the threads that earlier ones left idle.
    for (std::int64_t round = 0; round < 3; ++round) {
        // Round 1, for example, calls 110 and 111 and expects the tickets 2 and 3, "[2,2,2,3]":
        // ticket numbers go on from round to round.
        auto const first = 100 + 10 * round;
        auto const second = first + 1;
        // The round before waited for all three of its replies, so none is still to come, and the
        // counts and positions below start again from zero.
        answers.texts.clear();
        bridge.Submit(std::to_string(first) + "\t[\"a\"]\n" + std::to_string(second) + "\t[\"b\"]", answers.Reply());
        ASSERT_TRUE(answers.WaitFor(1));
        auto const tickets = "[2," + std::to_string(2 * round) + ",2," + std::to_string(2 * round + 1) + "]";
        ASSERT_EQ(answers.At(0), tickets) << "round " << round;

        // Both run at once; the second returns first, and each answer goes to its own ticket, whether the
        // page waits before the call returns or after.
        ASSERT_TRUE(gate.Arrived(first));
        // Both calls are now held at once, which one thread serving them in turn could not bring
        // about.
        ASSERT_TRUE(gate.Arrived(second));
        gate.Open(second);
        bridge.Submit("wait " + std::to_string(2 * round + 1), answers.Reply());
        ASSERT_TRUE(answers.WaitFor(2));
        EXPECT_EQ(answers.At(1), "[0,[" + std::to_string(second) + ",[\"b\"]]]");
        // Sent while the first call is still held, so this wait must be kept until the result
        // comes; the wait above was sent after its gate had opened.
        bridge.Submit("wait " + std::to_string(2 * round), answers.Reply());
        gate.Open(first);
        ASSERT_TRUE(answers.WaitFor(3));
        EXPECT_EQ(answers.At(2), "[0,[" + std::to_string(first) + ",[\"a\"]]]");
    }
}

TEST(CallBridgeTest, ErrorsStayWithTheirCalls)
{
    Answers answers;
    CallBridge bridge(
        [](std::int64_t index, std::string_view) -> Result<std::string> {
            if (index == 9 || index == 109)
                return Error { "Engine", "node 7 not found" };
            // An empty result still has to fill its place in the JSON array; the answer below
            // shows null for call 6.
            return std::string();
        },
        HighIndicesWait, answers.Poster());

    // The five lines are a failing call, an index that is a JSON string, an empty result, a
    // failing call that gets a ticket, and a line without a tab. Each keeps its own pair, in the
    // order of the lines.
    bridge.Submit("9\t[7,8]\n\"twelve\"\t[]\n6\t[]\n109\t[]\n12", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(1));
    EXPECT_EQ(answers.At(0),
        R"([1,"node 7 not found",1,"the call's index is no integer",0,null,2,0,1,"the call has no argument text"])");
    bridge.Submit("wait 0", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(2));
    // The error of call 109 comes through its ticket, with the same status 1 as the error of a
    // call answered directly.
    EXPECT_EQ(answers.At(1), R"([1,"node 7 not found"])");
    // A ticket is answered once; one that no call has is refused.
    bridge.Submit("wait 0", answers.Reply());
    bridge.Submit("wait 5", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(4));
    EXPECT_EQ(answers.At(2), R"([1,"no call waits under the ticket 0"])");
    EXPECT_EQ(answers.At(3), R"([1,"no call waits under the ticket 5"])");
}

TEST(CallBridgeTest, MessageWithoutACallToRunIsAnsweredAtOnceWithoutTheBoundObject)
{
    Answers answers;
    bool dispatched = false;
    CallBridge bridge(
        [&](std::int64_t, std::string_view) -> Result<std::string> {
            dispatched = true;
            return std::string("null");
        },
        HighIndicesWait, answers.Poster());
    bridge.Submit(R"({"index":12,"args":[]})", answers.Reply());
    bridge.Submit("", answers.Reply());
    // Read without waiting: both answers must have come by the time Submit returned. An empty
    // message counts as one call without arguments, not as no call.
    ASSERT_EQ(answers.texts.size(), 2u);
    EXPECT_EQ(answers.texts[0], R"([1,"the call has no argument text"])");
    EXPECT_EQ(answers.texts[1], R"([1,"the call has no argument text"])");
    EXPECT_FALSE(dispatched);
}

TEST(CallBridgeTest, ArgumentsPassOnAsTheyCameHoweverDeep)
{
    Answers answers;
    // Two million brackets around one digit: code that parsed the arguments by recursion would
    // risk running out of stack.
    std::string const deep = std::string(1'000'000, '[') + "1" + std::string(1'000'000, ']');
    std::size_t received = 0;
    CallBridge bridge(
        [&](std::int64_t, std::string_view arguments) -> Result<std::string> {
            received = arguments == deep ? arguments.size() : 0;
            return std::string("null");
        },
        HighIndicesWait, answers.Poster());
    bridge.Submit("12\t" + deep, answers.Reply());
    ASSERT_TRUE(answers.WaitFor(1));
    // Needs no lock of its own: it is written before the reply is stored under the mutex of the
    // answers, which WaitFor then takes.
    EXPECT_EQ(received, deep.size());
}

TEST(CallBridgeTest, WithoutAWaitRuleEveryCallRunsOnAThreadOfItsOwn)
{
    Answers answers;
    Gate gate;
    CallBridge bridge(
        [&](std::int64_t index, std::string_view) -> Result<std::string> {
            if (!gate.Pass(index))
                return Error { "Test", "never opened" };
            return std::to_string(index);
        },
        nullptr, answers.Poster());
    bridge.Submit("1\t[]\n2\t[]", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(1));
    // With no rule given, even indices below 100 get tickets.
    EXPECT_EQ(answers.At(0), "[2,0,2,1]");
    ASSERT_TRUE(gate.Arrived(1));
    ASSERT_TRUE(gate.Arrived(2));
    gate.Open(1);
    gate.Open(2);
    bridge.Submit("wait 0", answers.Reply());
    bridge.Submit("wait 1", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(3));
    std::scoped_lock lock(answers.mutex);
    // The two waits may be answered in either order; only the first text, the list of tickets, has
    // a fixed place.
    std::sort(answers.texts.begin() + 1, answers.texts.end());
    EXPECT_EQ(answers.texts, (std::vector<std::string> { "[2,0,2,1]", "[0,1]", "[0,2]" }));
}

namespace {

// The threads of this process.
std::size_t ThreadCount()
{
    std::size_t count = 0;
    // Linux lists one directory here for each live thread of the process.
    for ([[maybe_unused]] auto const& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Messages of `perMessage` calls of the index each, `total` calls in all.
std::vector<std::string> CallMessages(std::int64_t index, std::size_t total, std::size_t perMessage)
{
    std::vector<std::string> messages;
    // CallMessages(1, 20, 5) gives four messages of five lines each; the last one is shorter when
    // the total is no multiple. perMessage must be above zero, or the loop does not end.
    for (std::size_t sent = 0; sent < total; sent += perMessage) {
        std::string message;
        for (std::size_t i = sent; i < std::min(total, sent + perMessage); ++i)
            message += (message.empty() ? "" : "\n") + std::to_string(index) + "\t[]";
        messages.push_back(std::move(message));
    }
    return messages;
}

template<typename Condition>
bool WaitUntil(Condition condition)
{
    auto const deadline = std::chrono::steady_clock::now() + 20s;
    // Polls, for states that announce no change. The condition is asked before the deadline, so it
    // is tried at least once.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace

TEST(CallBridgeTest, ANewPageDropsTheTicketsOfThePageBeforeAndTheirAnswers)
{
    Answers answers;
    Gate gate;
    std::string const large(4096, 'x');
    CallBridge bridge(
        [&](std::int64_t index, std::string_view) -> Result<std::string> {
            // Only index 101 is held; the calls at 100 finish without anyone claiming their
            // results.
            if (index == 101 && !gate.Pass(index))
                return Error { "Test", "never opened" };
            return "\"" + large + "\"";
        },
        HighIndicesWait, answers.Poster());

    // 20,000 calls whose page went away before it sent its "wait" messages.
    auto const messages = CallMessages(100, 20'000, 100);
    for (auto const& message : messages)
        bridge.Submit(message, answers.Reply());
    ASSERT_TRUE(answers.WaitFor(messages.size()));
    // The replies so far only hand out tickets; the calls themselves may end later, so their
    // answers are waited for separately.
    ASSERT_TRUE(WaitUntil([&] { return bridge.HeldForTickets().answers == 20'000; }));
    // At least 81,920,000 bytes; the quotes around each text come on top.
    EXPECT_GE(bridge.HeldForTickets().answerBytes, 20'000u * large.size());

    // One call of the page before still runs, and the page waits for it.
    bridge.Submit("101\t[]", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(messages.size() + 1));
    EXPECT_EQ(answers.At(messages.size()), "[2,20000]");
    ASSERT_TRUE(gate.Arrived(101));
    bridge.Submit("wait 20000", answers.Reply());
    // The 20,000 finished calls and the one still running, whose ticket stays counted while a wait
    // for it is pending.
    EXPECT_EQ(bridge.HeldForTickets().tickets, 20'001u);

    bridge.NewPage();
    // The pending wait is answered, and nothing is held any more.
    ASSERT_TRUE(answers.WaitFor(messages.size() + 2));
    EXPECT_EQ(answers.At(messages.size() + 1), R"([1,"the page that waited for the call has gone"])");
    auto held = bridge.HeldForTickets();
    EXPECT_EQ(held.tickets, 0u);
    EXPECT_EQ(held.answers, 0u);
    EXPECT_EQ(held.answerBytes, 0u);

    // The running call's answer is thrown away when it comes; old tickets are refused.
    gate.Open(101);
    // Once the bridge is idle the held call has ended, so counts of zero show that its late answer
    // was not kept.
    ASSERT_TRUE(WaitUntil([&] { return bridge.Idle(); }));
    held = bridge.HeldForTickets();
    EXPECT_EQ(held.tickets, 0u);
    EXPECT_EQ(held.answers, 0u);
    bridge.Submit("wait 7", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(messages.size() + 3));
    EXPECT_EQ(answers.At(messages.size() + 2), R"([1,"no call waits under the ticket 7"])");
}

TEST(CallBridgeTest, AnAnswerNobodyClaimsIsDroppedAfterTheTimeLimit)
{
    Answers answers;
    auto const limit = 50ms;
    CallBridge bridge([](std::int64_t index, std::string_view) -> Result<std::string> { return std::to_string(index); },
        HighIndicesWait, answers.Poster(), CallBridge::Limits { .unclaimedAnswerTime = limit });
    // The limit in use is shortened for this test, so the default is checked by itself.
    EXPECT_EQ(CallBridge::UnclaimedAnswerLimit, std::chrono::minutes(1));

    bridge.Submit("100\t[]\n101\t[]", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(1));
    ASSERT_TRUE(WaitUntil([&] { return bridge.HeldForTickets().answers == 2; }));
    // Claimed within the limit: answered.
    bridge.Submit("wait 1", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(2));
    EXPECT_EQ(answers.At(1), "[0,101]");

    // Twice the limit, so the answer to call 100 is surely too old when the next message comes.
    std::this_thread::sleep_for(2 * limit);
    // The next message finds the other one too old.
    bridge.Submit("wait 0", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(3));
    EXPECT_EQ(answers.At(2), R"([1,"no call waits under the ticket 0"])");
    auto const held = bridge.HeldForTickets();
    EXPECT_EQ(held.tickets, 0u);
    EXPECT_EQ(held.answers, 0u);
    EXPECT_EQ(held.answerBytes, 0u);
}

TEST(CallBridgeTest, CallsPastTheThreadLimitWaitTheirTurnWhileCallsInOrderGoOn)
{
    Answers answers;
    Gate gate;
    std::atomic<int> running { 0 };
    std::atomic<int> mostRunning { 0 };
    CallBridge bridge(
        [&](std::int64_t index, std::string_view) -> Result<std::string> {
            if (index < 100)
                return std::to_string(index);
            int now = ++running;
            int most = mostRunning;
            // Raises the recorded maximum. A failed exchange loads the current value into most, so
            // the loop ends once this thread has stored its count or another has stored one at
            // least as high.
            while (now > most && !mostRunning.compare_exchange_weak(most, now)) { }
            bool passed = gate.Pass(index);
            --running;
            if (!passed)
                return Error { "Test", "never opened" };
            return std::to_string(index);
        },
        HighIndicesWait, answers.Poster(), CallBridge::Limits { .waitingCallThreads = 2 });
    EXPECT_EQ(CallBridge::WaitingCallThreadLimit, 64u);

    bridge.Submit("100\t[]\n101\t[]\n102\t[]", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(1));
    // Calls get their tickets when they are queued: call 102 has ticket 2 although both threads
    // are taken.
    EXPECT_EQ(answers.At(0), "[2,0,2,1,2,2]");
    ASSERT_TRUE(gate.Arrived(100));
    ASSERT_TRUE(gate.Arrived(101));
    // Both threads wait; a call that does not wait is answered all the same.
    bridge.Submit("1\t[]", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(2));
    EXPECT_EQ(answers.At(1), "[0,1]");
    {
        std::scoped_lock lock(gate.mutex);
        // Looked up directly, since Arrived would wait ten seconds for a call that must not come.
        // Calls 100 and 101 hold both threads, so 102 cannot have started.
        EXPECT_FALSE(gate.arrived.contains(102));
    }

    // A thread comes free: the call that waited its turn runs.
    gate.Open(101);
    // Call 100 is still held, so 102 can only run in the place that 101 left.
    ASSERT_TRUE(gate.Arrived(102));
    gate.Open(100);
    gate.Open(102);
    for (int ticket = 0; ticket < 3; ++ticket)
        bridge.Submit("wait " + std::to_string(ticket), answers.Reply());
    ASSERT_TRUE(answers.WaitFor(5));
    std::scoped_lock lock(answers.mutex);
    // The first two texts are the tickets and the answer to call 1; the three after them may come
    // in any order.
    std::sort(answers.texts.begin() + 2, answers.texts.end());
    EXPECT_EQ(std::vector(answers.texts.begin() + 2, answers.texts.end()), (std::vector<std::string> { "[0,100]", "[0,101]", "[0,102]" }));
    // Exactly two: the limit was reached and never passed.
    EXPECT_EQ(mostRunning, 2);
}

TEST(CallBridgeTest, TheBridgeEndsOnlyOnceItsCallsHaveEndedAndLeavesNoThread)
{
    // ThreadSanitizer's runtime starts a thread of its own along with the process's second thread: one
    // thread started and joined first puts it in the count before.
    std::thread([] {}).join();
    auto const threadsBefore = ThreadCount();
    Answers answers;
    Gate gate;
    std::atomic<bool> callEnded { false };
    std::atomic<bool> bridgeEnded { false };
    // Held by pointer, so that the test can end the bridge at a moment of its choice.
    auto bridge = std::make_unique<CallBridge>(
        [&](std::int64_t index, std::string_view) -> Result<std::string> {
            if (index == 100 && !gate.Pass(index))
                return Error { "Test", "never opened" };
            // The pause makes calls overlap, and it delays callEnded after the gate opens, so a
            // destructor that returned too early would leave the flag false at the check below.
            std::this_thread::sleep_for(5ms);
            if (index == 100)
                callEnded = true;
            return std::to_string(index);
        },
        HighIndicesWait, answers.Poster());

    // Calls of both kinds leave threads behind, idle, and one call still runs.
    for (auto const& message : CallMessages(1, 20, 5))
        bridge->Submit(message, answers.Reply());
    for (auto const& message : CallMessages(200, 20, 5))
        bridge->Submit(message, answers.Reply());
    bridge->Submit("100\t[]", answers.Reply());
    ASSERT_TRUE(gate.Arrived(100));

    // Ending the bridge has to block until call 100 returns; on the test's own thread it would
    // keep the gate from being opened.
    std::thread ending([&] {
        bridge.reset();
        bridgeEnded = true;
    });
    // Gives a destructor that does not wait the time to finish and be noticed.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(bridgeEnded);
    gate.Open(100);
    ending.join();
    EXPECT_TRUE(callEnded);
    // The helper thread is joined by now, so any surplus would be a thread that the bridge left
    // running.
    EXPECT_EQ(ThreadCount(), threadsBefore);
}
