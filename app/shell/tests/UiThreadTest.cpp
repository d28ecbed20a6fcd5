#include "UiThread.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace zintorel::shell;

namespace {

// A main loop on the default context, run by the test's thread, and the tasks that ran: where and in which
// order.
struct Loop {
    GMainLoop* loop { g_main_loop_new(nullptr, FALSE) };
    std::thread::id const loopThread { std::this_thread::get_id() };
    std::mutex mutex;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;

    ~Loop() { g_main_loop_unref(loop); }

    // Runs the loop, which starts with `first`.
    void Run(std::function<void()> first)
    {
        struct Start {
            std::function<void()> first;
        } start { std::move(first) };
        g_idle_add(
            [](gpointer data) {
                static_cast<Start*>(data)->first();
                return G_SOURCE_REMOVE;
            },
            &start);
        g_main_loop_run(loop);
    }

    std::function<void()> Task(int number)
    {
        return [this, number] {
            std::scoped_lock lock(mutex);
            ran.push_back(number);
            threads.push_back(std::this_thread::get_id());
        };
    }
    std::size_t Ran()
    {
        std::scoped_lock lock(mutex);
        return ran.size();
    }
    bool AllOnLoopThread()
    {
        std::scoped_lock lock(mutex);
        for (auto const& thread : threads) {
            if (thread != loopThread)
                return false;
        }
        return true;
    }
};

// Done once `count` tasks have run, or after a generous bound.
std::function<bool()> RanOrLate(Loop& loop, std::size_t count)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    return [&loop, count, deadline] { return loop.Ran() >= count || std::chrono::steady_clock::now() > deadline; };
}

} // namespace

TEST(UiThreadTest, APostFromAWorkerRunsOnTheLoopsThreadInOrder)
{
    UiTaskQueue queue;
    Loop loop;
    std::thread worker;
    loop.Run([&] {
        worker = std::thread([&] {
            queue.Post(loop.Task(1));
            queue.Post(loop.Task(2));
            queue.Post([&] { g_main_loop_quit(loop.loop); });
        });
    });
    worker.join();
    EXPECT_EQ(loop.ran, (std::vector<int> { 1, 2 }));
    EXPECT_TRUE(loop.AllOnLoopThread());
    queue.EndLoop();
    queue.Close();
}

TEST(UiThreadTest, APostFromAWorkerAfterTheLoopHasEndedRunsOnTheLoopsThreadNotOnTheWorker)
{
    UiTaskQueue queue;
    Loop loop;
    loop.Run([&] { g_main_loop_quit(loop.loop); });

    // Nobody holds the default context now; the worker could run the task itself, and must not.
    std::thread worker([&] { queue.Post(loop.Task(1)); });
    worker.join();
    EXPECT_EQ(loop.Ran(), 0u);
    queue.EndLoop();
    queue.RunUntil(RanOrLate(loop, 1));
    EXPECT_EQ(loop.Ran(), 1u);
    EXPECT_TRUE(loop.AllOnLoopThread());
    queue.Close();
}

TEST(UiThreadTest, APostDuringTheLoopsLastTurnBlocksNoLaterPost)
{
    UiTaskQueue queue;
    Loop loop;
    // The last turn: the loop is told to end, and a task that a worker posts meanwhile is not run by it.
    loop.Run([&] {
        std::thread([&] { queue.Post(loop.Task(1)); }).join();
        g_main_loop_quit(loop.loop);
    });
    EXPECT_EQ(loop.Ran(), 0u);

    std::thread worker([&] { queue.Post(loop.Task(2)); });
    worker.join();
    queue.EndLoop();
    std::thread later([&] { queue.Post(loop.Task(3)); });
    queue.RunUntil(RanOrLate(loop, 3));
    later.join();
    EXPECT_EQ(loop.ran, (std::vector<int> { 1, 2, 3 }));
    EXPECT_TRUE(loop.AllOnLoopThread());

    // Once the queue is closed a post is dropped: the task never runs and what it holds is freed.
    queue.Close();
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    std::thread last([&, held = std::move(held)]() mutable { queue.Post([held = std::move(held), &loop] { loop.Task(4)(); }); });
    last.join();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(loop.Ran(), 3u);
}
