/*
 * Hands work from other threads to the one that drains the queue. Producers append under the
 * mutex; drain takes the whole list and runs it in order. bindToCurrentThread has to be called on
 * the main thread first, because runOnMainThread compares against the id it stores.
 */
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
}

// The swap keeps the lock short and leaves it free while tasks run, so a task may post again; what
// it posts waits for the next drain.
void TaskQueue::drain() {
    std::vector<Task> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(tasks_);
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
