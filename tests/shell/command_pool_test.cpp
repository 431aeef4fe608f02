// The window's command pool: bounded, in order, and drained at the end.
#include "shell/command_pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace corvello::shell {
namespace {

// Commands that hold their worker until the test opens the gate, counting
// how many run at once.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int running = 0;
    int most = 0;
    int finished = 0;

    void command() {
        std::unique_lock lock(mutex);
        most = std::max(most, ++running);
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        --running;
        ++finished;
    }
    void wait_until_running(int n) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return running == n; });
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST(CommandPool, NeverRunsMoreThanItsSizeAtOnce) {
    CommandPool pool(3);
    ASSERT_EQ(pool.size(), 3u);
    Gate gate;
    for (int i = 0; i < 20; ++i) pool.submit([&] { gate.command(); });
    gate.wait_until_running(3);
    {
        std::lock_guard lock(gate.mutex);
        EXPECT_EQ(gate.most, 3);
        EXPECT_EQ(gate.finished, 0);
    }
    gate.release();
    pool.wait_idle();
    EXPECT_EQ(gate.finished, 20);
    EXPECT_EQ(gate.most, 3);
}

TEST(CommandPool, OneWorkerRunsInOrderAndOutlivesAFailure) {
    std::vector<int> order;
    {
        CommandPool pool(1);
        pool.submit([] { throw std::runtime_error("escaped"); });
        for (int i = 0; i < 5; ++i) pool.submit([&order, i] { order.push_back(i); });
        pool.wait_idle();
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    }
}

// The window at exit: wait_idle() with work still queued returns only once
// that work has run.
TEST(CommandPool, WaitingForIdleRunsWhatIsQueued) {
    std::atomic<int> ran = 0;
    Gate gate;
    CommandPool pool(2);
    pool.submit([&] { gate.command(); });
    pool.submit([&] { gate.command(); });
    for (int i = 0; i < 50; ++i) pool.submit([&] { ++ran; });
    gate.wait_until_running(2);
    std::thread opener([&] { gate.release(); });
    pool.wait_idle();
    EXPECT_EQ(ran, 50);
    EXPECT_EQ(gate.finished, 2);
    opener.join();
}

}  // namespace
}  // namespace corvello::shell
