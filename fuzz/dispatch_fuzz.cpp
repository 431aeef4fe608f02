// libFuzzer target on the dispatcher. An input is a command name, a newline
// and the arguments as JSON text; a name the registry does not hold is mapped
// onto one it does, so every input reaches a command. Arguments that are no
// JSON travel as a bytes payload; arguments nested too deeply stop at the
// reading, as they do in the bridges. Every call must be answered: resolved
// with JSON text, or rejected with a failure text.
//
//   e2e/run-fuzz.sh                       (a fixed number of runs)
//   CORVELLO_FUZZ_RUNS=-1 e2e/run-fuzz.sh (until stopped)
#include "db/database.hpp"
#include "dispatch/arguments.hpp"
#include "dispatch/registry.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

using namespace corvello;

constexpr const char* kToken = "fuzz-session";

struct Harness {
    std::filesystem::path dir;
    std::unique_ptr<DbState> state;
    std::vector<std::string> names;

    Harness() {
        std::string templ = (std::filesystem::temp_directory_path() / "corvello-fuzz-XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        dir = templ;
        state = std::make_unique<DbState>(db::open_database_at(dir / "corvello.db"));
        names = command_registry().names();
        auto& conn = state->conn;
        conn.execute("INSERT INTO users (username, password_hash, full_name, role) VALUES ('fuzz', 'x', 'Fuzz', "
                     "'admin')");
        conn.execute("INSERT INTO products (name, price, stock_quantity) VALUES ('Rice', 10, 100)");
        conn.execute("INSERT INTO parties (name, type) VALUES ('Asha Traders', 'both')");
    }
    ~Harness() {
        state.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The admin account and its session as every input finds them, whatever
    // the inputs before it did (sign-outs, deactivations, role changes).
    void refresh_session() {
        sqlite3_exec(state->conn.handle(),
                     "UPDATE users SET is_active = 1, role = 'admin' WHERE id = 1;"
                     "INSERT OR REPLACE INTO sessions (id, user_id, token, expires_at, is_active) "
                     "VALUES (1, 1, 'fuzz-session', datetime('now', '+1 day'), 1);",
                     nullptr, nullptr, nullptr);
        state->poisoned = false;
    }
};

Harness& harness() {
    static Harness h;
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& h = harness();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    std::string name(input.substr(0, newline));
    const std::string_view args = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    if (!command_registry().find(name)) name = h.names[std::hash<std::string>{}(name) % h.names.size()];

    CallArgs call;
    call.session = kToken;
    // As the bridges read it: too deep is answered before any command runs.
    ParsedJson parsed = parse_json_bounded(args);
    if (parsed.fault == ParsedJson::Fault::too_deep) return 0;
    call.value = std::move(parsed.value);
    if (!parsed.ok()) {
        call.value = Json();
        call.bytes = true;
    }
    h.refresh_session();
    const Reply reply = handle_command(*h.state, name, call);
    if (reply.ok && !Json::accept(reply.text)) {
        std::fprintf(stderr, "%s resolved with text that is no JSON: %.300s\n", name.c_str(), reply.text.c_str());
        std::abort();
    }
    if (!reply.ok && reply.text.empty()) {
        std::fprintf(stderr, "%s was rejected without a text\n", name.c_str());
        std::abort();
    }
    return 0;
}
