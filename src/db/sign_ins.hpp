#pragma once
// Failed sign-ins per account, kept in memory beside the connection.
// Five failures of one account within a minute pause it for a minute.
// It has its own lock: sign-in checks passwords without the database lock.
//
// Only existing accounts are tracked, by their id: a name that matches no
// active account is answered "User not found" before the throttle is asked,
// so a flood of made-up names adds nothing here and cannot push out, lift or
// reset what an account has earned. A record is a fixed size and holds no
// text, so the memory is bounded by the number of accounts (about 140 bytes
// each with the list's and the index's nodes), whatever the failures.
//
// Every attempt costs the same however many accounts are tracked: the
// records are kept least recently used first, and each call looks at a few
// from the front and drops those with nothing left to remember.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>

namespace corvello::db {

class SignInThrottle {
public:
    using Clock = std::chrono::steady_clock;
    using Account = std::int64_t;  // the user's id
    static constexpr std::size_t kMaxFailures = 5;
    static constexpr std::chrono::seconds kWindow{60};
    static constexpr std::chrono::seconds kPause{60};

    // Whether an attempt for the account may go on at `now`. An attempt in
    // progress counts as a possible failure, so a burst of simultaneous
    // guesses cannot get past the limit before their failures are recorded.
    // Every true must be followed by finish().
    bool begin(Account account, Clock::time_point now);
    // A success forgets the account's failures; `other` (the attempt broke
    // off) only ends the attempt.
    enum class Result { succeeded, failed, other };
    void finish(Account account, Result result, Clock::time_point now);

    // The accounts tracked, and how many records the upkeep has looked at
    // since the throttle was made (the work its bounding costs).
    struct Stats {
        std::size_t accounts = 0;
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
        Account account = 0;
        Failures failures;
        Clock::time_point paused_until{};
        std::size_t in_progress = 0;
    };
    using Order = std::list<Record>;  // least recently used first
    using Index = std::unordered_map<Account, Order::iterator>;

    Record* find(Account account);  // moved to the back when found
    Record& find_or_add(Account account);
    void drop_front();
    void upkeep(Clock::time_point now);

    std::mutex mutex_;
    Order order_;
    Index index_;
    std::uint64_t visited_ = 0;
};

}  // namespace corvello::db
