// The window's lanes: which commands run apart, and the wait at exit.
#include "dispatch/registry.hpp"
#include "shell/command_lanes.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace corvello::shell {
namespace {

// The catalogue list and a scan's two lookups have lanes of their own; every
// other command (and an unknown name) shares the general pool. Every lane
// named beside a registration is one the shell knows.
TEST(CommandLanes, EachRegisteredLaneNameIsKnown) {
    const Registry& registry = command_registry();
    std::map<std::string, Lane> own;
    for (const auto& name : registry.names()) {
        const auto lane = lane_named(registry.lane(name));
        ASSERT_TRUE(lane) << name << " names the lane \"" << registry.lane(name) << "\"";
        if (*lane != Lane::general) own[name] = *lane;
    }
    EXPECT_EQ(own, (std::map<std::string, Lane>{{"products_get_all", Lane::catalogue},
                                                {"products_get_by_barcode", Lane::lookup},
                                                {"products_search_by_code", Lane::lookup}}));
    EXPECT_EQ(lane_of("no_such_command"), Lane::general);
    EXPECT_EQ(lane_named("no such lane"), std::nullopt);
}

// Work that holds its worker until the test opens the gate.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int running = 0;

    void hold() {
        std::unique_lock lock(mutex);
        ++running;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        --running;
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

// A lookup is answered while the catalogue list still holds its lane; at
// exit the window's wait returns only once every lane has run all it was
// sent, what was still queued behind the held work included.
TEST(CommandLanes, ALookupPassesTheListAndTheExitWaitsForEveryLane) {
    Gate gate;
    std::atomic<int> ran = 0;
    CommandLanes lanes;
    lanes.submit("products_get_all", [&] { gate.hold(); });
    gate.wait_until_running(1);
    std::promise<void> looked_up;
    lanes.submit("products_get_by_barcode", [&] { looked_up.set_value(); });
    EXPECT_EQ(looked_up.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

    lanes.submit("products_get_by_barcode", [&] { gate.hold(); });
    lanes.submit("sales_create", [&] { gate.hold(); });
    gate.wait_until_running(3);
    for (const char* command : {"products_get_all", "products_search_by_code", "sales_create", "no_such_command"})
        for (int i = 0; i < 10; ++i) lanes.submit(command, [&] { ++ran; });
    std::thread opener([&] { gate.release(); });
    lanes.wait_idle();
    EXPECT_EQ(ran, 40);
    opener.join();
    std::lock_guard lock(gate.mutex);
    EXPECT_EQ(gate.running, 0);
}

}  // namespace
}  // namespace corvello::shell
