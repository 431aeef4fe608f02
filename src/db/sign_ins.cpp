#include "db/sign_ins.hpp"

namespace corvello::db {

namespace {

// Names kept before the stale ones are swept out, so guessing many names
// cannot grow the table without bound.
constexpr std::size_t kSweepAbove = 1024;

}  // namespace

bool SignInThrottle::begin(const std::string& name, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    Record& r = records_[name];
    if (r.paused_until > now) return false;
    while (!r.failures.empty() && now - r.failures.front() >= kWindow) r.failures.pop_front();
    if (r.failures.size() + r.in_progress >= kMaxFailures) return false;
    ++r.in_progress;
    return true;
}

void SignInThrottle::finish(const std::string& name, Result result, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = records_.find(name);
    if (it == records_.end()) return;
    Record& r = it->second;
    if (r.in_progress > 0) --r.in_progress;
    if (result == Result::succeeded) {
        r.failures.clear();
    } else if (result == Result::failed) {
        r.failures.push_back(now);
        while (now - r.failures.front() >= kWindow) r.failures.pop_front();
        if (r.failures.size() >= kMaxFailures) {
            r.paused_until = now + kPause;
            r.failures.clear();
        }
    }
    if (records_.size() > kSweepAbove) forget_stale(now);
}

void SignInThrottle::forget_stale(Clock::time_point now) {
    for (auto it = records_.begin(); it != records_.end();) {
        const Record& r = it->second;
        const bool stale = r.in_progress == 0 && r.paused_until <= now &&
                           (r.failures.empty() || now - r.failures.back() >= kWindow);
        it = stale ? records_.erase(it) : std::next(it);
    }
}

}  // namespace corvello::db
