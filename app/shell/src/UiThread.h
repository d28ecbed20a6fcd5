#pragma once

// Hands work to the GTK thread, which owns every widget.
//
// While the main loop runs, a posted task runs on the loop's thread, from an idle source that the post
// attaches to the default main context; a post never runs a task itself, on whatever thread it is made.
// After the loop: once the main loop has ended, its thread calls EndLoop. From then on posted tasks wait in
// the queue for that thread, which runs them while it waits for the shell's other threads to end (RunUntil).
// Once they have ended, Close runs what is left, and a task posted after that is dropped unrun.

#include <glib.h>

#include <functional>
#include <memory>

namespace zintorel::shell {

class UiTaskQueue {
public:
    UiTaskQueue();
    ~UiTaskQueue();
    UiTaskQueue(UiTaskQueue const&) = delete;
    UiTaskQueue& operator=(UiTaskQueue const&) = delete;

    // Runs the task on the main loop's thread, in the order posted; once the queue is closed, drops it.
    void Post(std::function<void()> task);

    // On the loop's thread, once the main loop has ended: the tasks posted from now on wait for RunUntil
    // or Close.
    void EndLoop();

    // On the loop's thread after EndLoop: runs the posted tasks, as they come, until `done` is true. `done`
    // is asked on this thread, after each task and at least every few milliseconds.
    void RunUntil(std::function<bool()> const& done);

    // On the loop's thread after EndLoop: runs the tasks still queued; later posts are dropped.
    void Close();

private:
    struct State;
    // The idle source's function: runs the tasks queued by then.
    static gboolean Drain(gpointer data);
    std::unique_ptr<State> m_state;
};

// The program's one queue; never destroyed.
UiTaskQueue& UiQueue();

// Posts the task to the program's queue.
void PostToUiThread(std::function<void()> task);

// True on the thread that runs the GTK main loop, while it runs.
bool OnUiThread();

} // namespace zintorel::shell
