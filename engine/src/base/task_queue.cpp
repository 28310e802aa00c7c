#include "engine/base/task_queue.h"

namespace engine {

void TaskQueue::bindToCurrentThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    mainThread_ = std::this_thread::get_id();
}

bool TaskQueue::isMainThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mainThread_ == std::this_thread::get_id();
}

void TaskQueue::post(Task task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    waiting_.store(tasks_.size(), std::memory_order_release);
}

void TaskQueue::drain() {
    // Nearly every frame finds nothing: it does not take the lock for that. A task posted while
    // this looks is run by the next drain, as one posted just after it would be.
    if (waiting_.load(std::memory_order_acquire) == 0) return;
    std::vector<Task> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(tasks_);
        waiting_.store(0, std::memory_order_release);
    }
    for (auto& t : batch) {
        if (t) t();
    }
}

size_t TaskQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

TaskQueue& mainThreadQueue() {
    static TaskQueue queue;
    return queue;
}

// On the main thread the task runs before this returns, ahead of tasks already queued.
void runOnMainThread(TaskQueue::Task task) {
    TaskQueue& q = mainThreadQueue();
    if (q.isMainThread()) {
        task();
    } else {
        q.post(std::move(task));
    }
}

}  // namespace engine
