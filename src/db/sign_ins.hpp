#pragma once
// Failed sign-ins per sign-in name, kept in memory beside the connection.
// Five failures of one name within a minute pause that name for a minute.
// It has its own lock: sign-in checks passwords without the database lock.
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace corvello::db {

class SignInThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMaxFailures = 5;
    static constexpr std::chrono::seconds kWindow{60};
    static constexpr std::chrono::seconds kPause{60};

    // Whether an attempt for the name may go on at `now`. An attempt in
    // progress counts as a possible failure, so a burst of simultaneous
    // guesses cannot get past the limit before their failures are recorded.
    // Every true must be followed by finish().
    bool begin(const std::string& name, Clock::time_point now);
    // A success forgets the name's failures; `other` (the attempt broke
    // off) only ends the attempt.
    enum class Result { succeeded, failed, other };
    void finish(const std::string& name, Result result, Clock::time_point now);

private:
    struct Record {
        std::deque<Clock::time_point> failures;  // within the window, oldest first
        Clock::time_point paused_until{};
        std::size_t in_progress = 0;
    };
    void forget_stale(Clock::time_point now);

    std::mutex mutex_;
    std::unordered_map<std::string, Record> records_;
};

}  // namespace corvello::db
