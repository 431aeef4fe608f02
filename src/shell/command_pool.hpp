#pragma once
// A fixed set of worker threads with a queue: the window runs app commands
// here, so a burst of calls (the party ledger asks for every sales return
// at once) waits in the queue instead of each taking a thread of its own.
// Work runs in the order it was submitted, at most size() at a time.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvello::shell {

class CommandPool {
public:
    // Starts the workers; when the system gives fewer threads than asked,
    // runs with those it got, and with none, submit() runs work itself.
    explicit CommandPool(std::size_t workers);
    // Runs what is queued to its end, then stops the workers.
    ~CommandPool();
    CommandPool(const CommandPool&) = delete;
    CommandPool& operator=(const CommandPool&) = delete;

    void submit(std::function<void()> work);
    // Returns once nothing is queued or running.
    void wait_idle();
    std::size_t size() const { return workers_.size(); }

    // As many workers as cores, and at least two.
    static std::size_t default_size();

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace corvello::shell
