#pragma once
// The main-thread task queue: any thread may post; the Director drains it at the start of every
// frame on the main (drawing) thread, in the order the tasks were posted.

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class TaskQueue {
public:
    using Task = std::function<void()>;

    // The thread that drains the queue. Set by the Director when it starts; the thread that
    // first uses the queue until then.
    void bindToCurrentThread();
    bool isMainThread() const;

    void post(Task task);
    // Runs every task posted before the call; tasks posted while draining wait for the next one.
    void drain();
    size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
    // tasks_.size(), readable without the lock.
    std::atomic<size_t> waiting_{0};
    std::thread::id mainThread_ = std::this_thread::get_id();
};

// The Director's queue.
TaskQueue& mainThreadQueue();

// Runs the task at once when called on the main thread, otherwise posts it there.
void runOnMainThread(TaskQueue::Task task);

}  // namespace engine
