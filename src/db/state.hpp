#pragma once
// DbState: the one connection behind the one lock. A command takes the lock
// for its whole run. An operation that ends by an unexpected failure while
// holding the lock leaves the lock marked (poisoned); the next holders see it.
#include "db/sign_ins.hpp"
#include "db/sqlite.hpp"

#include <atomic>
#include <mutex>

namespace corvello::db {

struct DbState {
    explicit DbState(Connection c) : conn(std::move(c)) {}
    Connection conn;
    std::mutex mutex;
    std::atomic<bool> poisoned{false};  // read outside `mutex` by the dispatcher
    SignInThrottle sign_ins;  // not under `mutex`: it has its own
};

class DbLock {
public:
    explicit DbLock(DbState& s) : state_(s), lock_(s.mutex), exceptions_(std::uncaught_exceptions()) {}
    DbLock(const DbLock&) = delete;
    DbLock& operator=(const DbLock&) = delete;
    ~DbLock() {
        if (std::uncaught_exceptions() > exceptions_) state_.poisoned = true;
    }
    // Whether an earlier holder ended by an unexpected failure.
    bool poisoned() const { return state_.poisoned; }
    Connection& conn() { return state_.conn; }
    Connection* operator->() { return &state_.conn; }

private:
    DbState& state_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
};

inline DbLock lock(DbState& s) { return DbLock(s); }

}  // namespace corvello::db

namespace corvello {
using db::DbState;
}
