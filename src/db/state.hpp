#pragma once
// DbState: the one connection behind the one lock. A command takes the lock
// for its whole run. An operation that ends by an unexpected failure while
// holding the lock leaves the lock marked (poisoned); the next holders see it.
// Beside it, a read lane: a second connection with its own lock for the
// whole-catalogue list, so a scan's lookup never waits behind that list.
//
// A dispatched call keeps its own record (CallRecord) on its thread while it
// runs: what it must check again each time it takes a lock, and whether an
// exception left one of its main-lock holds. The dispatcher, which knows what
// the exception was, decides from it whether to mark the lock; no call
// touches the mark for another's sake.
#include "db/sign_ins.hpp"
#include "db/sqlite.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace corvello::db {

// The read lane's connection, opened on its first use.
struct ReadLane {
    std::mutex mutex;
    Connection conn;
    bool opened = false;
    bool shares_main = false;  // no second connection to be had: the main lock serves
};

// Sessions as the main connection found them, kept while its data version
// stays where it was. Any commit to the file (a sign-out, a deactivation, a
// new password or role, anything; by the program or by another writer such
// as the sqlite3 shell) moves the version and empties the table.
// Under the main lock.
struct ResolvedSessions {
    struct Entry {
        std::int64_t user_id = 0;
        std::string role;
        std::string expires_at;  // UTC text, compared as the statement compares it
    };
    std::uint64_t version = 0;  // 0: nothing kept
    std::unordered_map<std::string, Entry> by_token;
};

struct DbState {
    explicit DbState(Connection c) : conn(std::move(c)) {}
    Connection conn;
    std::mutex mutex;
    ResolvedSessions sessions;  // under `mutex`
    std::atomic<bool> poisoned{false};  // read outside `mutex` by the dispatcher
    SignInThrottle sign_ins;  // not under `mutex`: it has its own
    ReadLane reader;
};

// Asked each time the running call takes a lock, with the lock held; it
// throws to refuse the call (the lock is released as the throw leaves).
class LockCheck {
public:
    virtual void on_lock(Connection& conn) = 0;

protected:
    ~LockCheck() = default;
};

struct CallRecord {
    LockCheck* check = nullptr;
    bool failed_holding_lock = false;  // an exception left a hold of the main lock
};

// The call running on this thread, if a dispatcher set one.
inline CallRecord*& this_call() {
    thread_local CallRecord* call = nullptr;
    return call;
}

class DbLock {
public:
    explicit DbLock(DbState& s)
        : state_(s), conn_(s.conn), lock_(s.mutex), exceptions_(std::uncaught_exceptions()), marks_(true) {
        checked();
    }
    // The read lane: its connection only reads, so a failure leaves nothing to mark.
    DbLock(DbState& s, ReadLane& lane)
        : state_(s), conn_(lane.conn), lock_(lane.mutex), exceptions_(std::uncaught_exceptions()), marks_(false) {
        checked();
    }
    DbLock(const DbLock&) = delete;
    DbLock& operator=(const DbLock&) = delete;
    ~DbLock() {
        if (!marks_ || std::uncaught_exceptions() <= exceptions_) return;
        // Outside a dispatched call nobody else can judge the failure.
        if (CallRecord* call = this_call()) call->failed_holding_lock = true;
        else state_.poisoned = true;
    }
    // Whether an earlier holder ended by an unexpected failure.
    bool poisoned() const { return state_.poisoned; }
    Connection& conn() { return conn_; }
    Connection* operator->() { return &conn_; }

private:
    void checked() {
        if (CallRecord* call = this_call(); call && call->check) call->check->on_lock(conn_);
    }

    DbState& state_;
    Connection& conn_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
    bool marks_;
};

inline DbLock lock(DbState& s) { return DbLock(s); }

// The read lane, for a long read that needs no other command's unwritten
// work. A database without a file (in memory) has no second connection to
// give, and answers the main lock.
DbLock read_lock(DbState& s);

}  // namespace corvello::db

namespace corvello {
using db::DbState;
}
