#pragma once
// A fresh database in a temporary data directory, and calls through the
// dispatcher exactly as the bridges make them.
#include "db/database.hpp"
#include "dispatch/registry.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace corvello::testing {

class TempDir {
public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "corvello-test-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        path_ = templ;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets TZ for one scope and puts the old value back. The engine's
// 'localtime' and 'utc' modifiers read the zone through the C library.
class ScopedTz {
public:
    explicit ScopedTz(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTz() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    std::optional<std::string> old_;
};

// Each test gets its own database file.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<DbState>(db::open_database_at(dir.path() / "corvello.db"));
    }

    // A call as the page makes it: arguments given as JSON text, the
    // session token (if any) beside them.
    Reply call(std::string_view command, std::string_view args_json = "{}") {
        return call(command, Json::parse(args_json));
    }
    Reply call(std::string_view command, const Json& args) {
        return handle_command(*state, command, CallArgs{args, false, session_token});
    }

    // A user of the role with an open session, made straight in the
    // database; later calls carry its token. Returns the user's id.
    std::int64_t sign_in_as(const std::string& role, const std::string& username = "") {
        const std::string name = username.empty() ? "test_" + role : username;
        auto id = db::query_value<std::int64_t>(conn(), "SELECT id FROM users WHERE username = ?1", name);
        if (!id) {
            conn().execute("INSERT INTO users (username, password_hash, full_name, role) VALUES (?1, 'x', ?2, ?3)",
                           name, "Test " + role, role);
            id = conn().last_insert_rowid();
        }
        sign_in_user(*id);
        return *id;
    }
    // An open session for an existing account; later calls carry its token.
    void sign_in_user(std::int64_t id) {
        session_token = "session-" + std::to_string(id);
        conn().execute(
            "INSERT OR REPLACE INTO sessions (user_id, token, expires_at) VALUES (?1, ?2, datetime('now', '+1 day'))",
            id, *session_token);
    }
    void sign_out() { session_token.reset(); }
    // The resolved result parsed, failing the test on a rejection.
    Json ok(std::string_view command, const Json& args = Json::object()) {
        Reply r = call(command, args);
        EXPECT_TRUE(r.ok) << command << " rejected: " << r.text;
        return r.ok ? Json::parse(r.text) : Json();
    }
    // The rejection text, failing the test when the call resolves.
    std::string err(std::string_view command, const Json& args = Json::object()) {
        Reply r = call(command, args);
        EXPECT_FALSE(r.ok) << command << " resolved: " << r.text;
        return r.ok ? std::string() : r.text;
    }
    db::Connection& conn() { return state->conn; }

    TempDir dir;
    std::unique_ptr<DbState> state;
    std::optional<std::string> session_token;
};

}  // namespace corvello::testing
