/*
 * Runs submitted work on worker threads that share one queue under mutex_. queued_ wakes a worker
 * for new work or the stop, and idle_ wakes wait_idle when the queue is empty and running_ is back
 * to 0.
 */
#include "shell/command_pool.hpp"

#include <algorithm>
#include <system_error>

namespace corvello::shell {

CommandPool::CommandPool(std::size_t workers) {
    workers_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) {
        try {
            workers_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

CommandPool::~CommandPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Each worker must wake to see stopping_; it still empties the queue before it returns, so
    // join waits for that work.
    queued_.notify_all();
    for (auto& t : workers_) t.join();
}

std::size_t CommandPool::default_size() { return std::max(2u, std::thread::hardware_concurrency()); }

// Without workers the caller runs the work here, and an exception from it reaches the caller.
void CommandPool::submit(std::function<void()> work) {
    if (workers_.empty()) {
        work();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    queued_.notify_one();
}

void CommandPool::wait_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void CommandPool::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left to run
        auto work = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        // Unlocked while the work runs, so others can submit and take work.
        lock.unlock();
        try {
            work();
        } catch (...) {
            // The work answers its own failures; a worker outlives any that escapes.
        }
        lock.lock();
        if (--running_ == 0 && queue_.empty()) idle_.notify_all();
    }
}

}  // namespace corvello::shell
