#pragma once
// Failed sign-ins per sign-in name, kept in memory beside the connection.
// Five failures of one name within a minute pause that name for a minute.
// It has its own lock: sign-in checks passwords without the database lock.
//
// Every attempt costs the same however many names are tracked: the records
// are kept least recently used first, each call looks at a few from the
// front and drops those with nothing left to remember, and beyond kMaxNames
// the least recently used is dropped, so a flood of new names is bounded.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvello::db {

class SignInThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMaxFailures = 5;
    static constexpr std::chrono::seconds kWindow{60};
    static constexpr std::chrono::seconds kPause{60};
    static constexpr std::size_t kMaxNames = 65536;

    // Whether an attempt for the name may go on at `now`. An attempt in
    // progress counts as a possible failure, so a burst of simultaneous
    // guesses cannot get past the limit before their failures are recorded.
    // Every true must be followed by finish().
    bool begin(const std::string& name, Clock::time_point now);
    // A success forgets the name's failures; `other` (the attempt broke
    // off) only ends the attempt.
    enum class Result { succeeded, failed, other };
    void finish(const std::string& name, Result result, Clock::time_point now);

    // The names tracked, and how many records the upkeep has looked at
    // since the throttle was made (the work its bounding costs).
    struct Stats {
        std::size_t names = 0;
        std::uint64_t visited = 0;
    };
    Stats stats();

private:
    // The failures within the window, oldest first; never more than the limit.
    struct Failures {
        std::array<Clock::time_point, kMaxFailures> at{};
        std::size_t count = 0;
        void forget_before(Clock::time_point cutoff);
        void add(Clock::time_point when);
    };
    struct Record {
        std::string name;
        Failures failures;
        Clock::time_point paused_until{};
        std::size_t in_progress = 0;
    };
    using Order = std::list<Record>;  // least recently used first

    Record* find(std::string_view name);  // moved to the back when found
    Record& find_or_add(const std::string& name);
    void drop_front();
    void upkeep(Clock::time_point now);

    std::mutex mutex_;
    Order order_;
    std::unordered_map<std::string_view, Order::iterator> index_;  // views into order_'s names
    std::uint64_t visited_ = 0;
};

}  // namespace corvello::db
