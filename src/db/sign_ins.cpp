/*
 * Limits password guessing by reserving an attempt in begin() and settling it in finish(), both
 * under one mutex. The helpers take no lock themselves and rely on the caller holding it. The list
 * owns the records and the index points into it, so the two must gain and lose an account
 * together.
 */
#include "db/sign_ins.hpp"

namespace corvello::db {

namespace {

// Records looked at from the front on each call: more than one call can
// add, so the stale ones are cleared faster than new ones arrive.
constexpr std::size_t kUpkeepStep = 2;

}  // namespace

// Times are in ascending order, so the expired ones form a prefix and the rest shift down. The
// cutoff itself counts as expired: with 10, 30, 65 and a cutoff of 10, what stays is 30, 65.
void SignInThrottle::Failures::forget_before(Clock::time_point cutoff) {
    std::size_t old = 0;
    while (old < count && at[old] <= cutoff) ++old;
    for (std::size_t i = old; i < count; ++i) at[i - old] = at[i];
    count -= old;
}

void SignInThrottle::Failures::add(Clock::time_point when) {
    // Passing the oldest time as the cutoff frees at least one place, because equal times are
    // dropped.
    if (count == at.size()) forget_before(at[0]);
    at[count++] = when;
}

SignInThrottle::Record* SignInThrottle::find(Account account) {
    auto it = index_.find(account);
    if (it == index_.end()) return nullptr;
    // Splicing relinks the node without copying it, so the iterator held in the index stays valid.
    order_.splice(order_.end(), order_, it->second);
    return &*it->second;
}

SignInThrottle::Record& SignInThrottle::find_or_add(Account account) {
    if (Record* r = find(account)) return *r;
    order_.push_back(Record{account, {}, {}, 0});
    index_.emplace(account, std::prev(order_.end()));
    return order_.back();
}

// The list must not be empty. The index entry goes first, since its key is read from the record
// that pop_front() destroys.
void SignInThrottle::drop_front() {
    ++visited_;
    index_.erase(order_.front().account);
    order_.pop_front();
}

// Drops up to a few records from the front that have nothing left to
// remember; stops at the first that has.
void SignInThrottle::upkeep(Clock::time_point now) {
    for (std::size_t i = 0; i < kUpkeepStep && !order_.empty(); ++i) {
        Record& r = order_.front();
        r.failures.forget_before(now - kWindow);
        // A record with an attempt in progress must stay, or finish() would not find it and the
        // failure would be lost.
        const bool stale = r.in_progress == 0 && r.paused_until <= now && r.failures.count == 0;
        if (!stale) {
            ++visited_;
            return;
        }
        drop_front();
    }
}

bool SignInThrottle::begin(Account account, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // Upkeep comes before the lookup, so it cannot drop the record that the reference below points
    // to.
    upkeep(now);
    Record& r = find_or_add(account);
    if (r.paused_until > now) return false;
    r.failures.forget_before(now - kWindow);
    // With 3 failures and 2 attempts in progress the sum is 5, so a sixth guess is refused.
    if (r.failures.count + r.in_progress >= kMaxFailures) return false;
    ++r.in_progress;
    return true;
}

void SignInThrottle::finish(Account account, Result result, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (Record* r = find(account)) {
        if (r->in_progress > 0) --r->in_progress;
        if (result == Result::succeeded) {
            r->failures.count = 0;
        } else if (result == Result::failed) {
            r->failures.forget_before(now - kWindow);
            r->failures.add(now);
            // The pause replaces the failures that earned it, so they do not count again
            // afterwards. A fifth failure at second 40 pauses until second 100, when begin() lets
            // an attempt through again.
            if (r->failures.count >= kMaxFailures) {
                r->paused_until = now + kPause;
                r->failures.count = 0;
            }
        }
    }
    upkeep(now);
}

SignInThrottle::Stats SignInThrottle::stats() {
    std::lock_guard lock(mutex_);
    return Stats{order_.size(), visited_};
}

}  // namespace corvello::db
