#include <shell/CallBridge.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace zintorel;
using namespace zintorel::shell;
using namespace std::chrono_literals;

namespace {

// Collects the answers that the bridge posts, as the window's thread would run them.
struct Answers {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> texts;

    CallBridge::Poster Poster()
    {
        return [this](std::function<void()> task) { task(); };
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
        return changed.wait_for(lock, 10s, [&] { return texts.size() >= count; });
    }
};

} // namespace

TEST(CallBridgeTest, CallsRunTogetherOnThreadsOfTheirOwn)
{
    Answers answers;
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    bool overlapped = false;
    auto const caller = std::this_thread::get_id();

    // Each call waits until the other is running too: one at a time would never finish both.
    CallBridge bridge(
        [&](std::int64_t index, std::string_view arguments) -> Result<std::string> {
            EXPECT_NE(std::this_thread::get_id(), caller);
            std::unique_lock lock(mutex);
            ++running;
            changed.notify_all();
            overlapped = changed.wait_for(lock, 10s, [&] { return running >= 2; });
            return "[" + std::to_string(index) + "," + std::string(arguments) + "]";
        },
        answers.Poster());

    bridge.Submit(R"({"index":12,"args":[1]})", answers.Reply());
    bridge.Submit(R"({"index":13,"args":[2]})", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(2));
    EXPECT_TRUE(overlapped);
    std::sort(answers.texts.begin(), answers.texts.end());
    EXPECT_EQ(answers.texts[0], R"({"result":[12,[1]]})");
    EXPECT_EQ(answers.texts[1], R"({"result":[13,[2]]})");
}

TEST(CallBridgeTest, ThreadsLeftIdleByEarlierCallsNeverMakeACallWait)
{
    Answers answers;
    std::mutex mutex;
    std::condition_variable changed;
    bool secondRan = false;

    // Call 1 blocks until call 2 has run; several rounds, so that later rounds find idle threads.
    CallBridge bridge(
        [&](std::int64_t index, std::string_view) -> Result<std::string> {
            std::unique_lock lock(mutex);
            if (index == 2) {
                secondRan = true;
                changed.notify_all();
                return std::string("2");
            }
            if (!changed.wait_for(lock, 10s, [&] { return secondRan; }))
                return Error { "Test", "call 2 never ran beside call 1" };
            return std::string("1");
        },
        answers.Poster());

    for (int round = 0; round < 4; ++round) {
        secondRan = false;
        answers.texts.clear();
        bridge.Submit(R"({"index":1})", answers.Reply());
        bridge.Submit(R"({"index":2})", answers.Reply());
        ASSERT_TRUE(answers.WaitFor(2));
        std::sort(answers.texts.begin(), answers.texts.end());
        EXPECT_EQ(answers.texts[0], R"({"result":1})") << "round " << round;
        EXPECT_EQ(answers.texts[1], R"({"result":2})") << "round " << round;
    }
}

TEST(CallBridgeTest, FailedCallsAnswerWithTheErrorText)
{
    Answers answers;
    CallBridge bridge([](std::int64_t, std::string_view) -> Result<std::string> { return Error { "Engine", "node 7 not found" }; },
        answers.Poster());
    bridge.Submit(R"({"index":9,"args":[7,8]})", answers.Reply());
    ASSERT_TRUE(answers.WaitFor(1));
    EXPECT_EQ(answers.texts[0], R"({"error":"node 7 not found"})");
}

TEST(CallBridgeTest, MessageThatNamesNoCallIsAnsweredAtOnceWithoutTheBoundObject)
{
    Answers answers;
    bool dispatched = false;
    CallBridge bridge(
        [&](std::int64_t, std::string_view) -> Result<std::string> {
            dispatched = true;
            return std::string("null");
        },
        answers.Poster());
    bridge.Submit(R"({"index":"twelve","args":[]})", answers.Reply());
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_TRUE(answers.texts[0].starts_with(R"({"error":)"));
    EXPECT_FALSE(dispatched);
}
