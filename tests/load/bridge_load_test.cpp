// The browser bridge under load: `corvello --serve` on a fresh data folder,
// parallel clients posting sales over HTTP on 127.0.0.1 for a fixed time,
// some of them refused on purpose (a product that does not exist). Then the
// server stops and its database is read: every answered sale is there once,
// every refused one is not, and nothing else is.
//
//   corvello_bridge_load_test <corvello binary> [--clients N] [--seconds S]
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Json = nlohmann::json;

// Client threads and main both count here, so it is atomic; any count above zero becomes exit code
// 1 at the end.
std::atomic<int> failures{0};
// A failed check is printed and counted but does not stop the run, so one run can report several
// problems.
void check(bool ok, const std::string& what) {
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    }
}

struct Server {
    pid_t pid = -1;
    int port = 0;
    std::string token;
};

// Starts the bridge and reads the address it prints as its one line.
Server start(const std::string& bin, const std::filesystem::path& home) {
    int out[2];
    if (pipe(out) != 0) std::exit(2);
    Server s;
    s.pid = fork();
    if (s.pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        // All three folders lie under home, so the server starts without earlier data and main
        // later finds the database below home/data.
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        // With port 0 the number is not known beforehand; the parent learns it from the printed
        // line.
        execl(bin.c_str(), bin.c_str(), "--serve", "--port", "0", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and buffered output that
        // fork copied from the parent.
        _exit(127);
    }
    // The parent must drop its own write end: otherwise a child that dies without printing would
    // never cause an end of file, and the read loop would wait forever.
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    // The read end stays open: a later line must not meet a closed pipe.
    // http://127.0.0.1:<port>/?token=<token>
    const auto colon = line.rfind(':');
    const auto slash = line.find('/', colon);
    const auto eq = line.find("token=");
    if (colon == std::string::npos || slash == std::string::npos || eq == std::string::npos) {
        std::fprintf(stderr, "the bridge printed no address: '%s'\n", line.c_str());
        kill(s.pid, SIGKILL);
        std::exit(2);
    }
    s.port = std::stoi(line.substr(colon + 1, slash - colon - 1));
    // The 6 is the length of "token=".
    s.token = line.substr(eq + 6);
    return s;
}

// The token goes with every request, the session only once it is set, because the first setup
// calls are made before anyone has logged in.
struct Client {
    httplib::Client http;
    std::string token;
    std::string session;
    Client(const Server& s) : http("127.0.0.1", s.port), token(s.token) {
        http.set_connection_timeout(5);
        http.set_read_timeout(30);
    }
    // 200: resolved; 400: refused; anything else (no answer): status 0.
    std::pair<int, std::string> invoke(const std::string& command, const Json& args) {
        httplib::Headers headers{{"Authorization", "Bearer " + token}};
        if (!session.empty()) headers.emplace("X-Session-Token", session);
        auto res = http.Post("/invoke/" + command, headers, args.dump(), "application/json");
        // Status 0 cannot be mistaken for an HTTP status. Main files such a sale as unknown, since
        // the server may or may not have stored it.
        if (!res) return {0, ""};
        return {res->status, res->body};
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corvello binary> [--clients N] [--seconds S]\n", argv[0]);
        return 2;
    }
    int clients = 6;
    double seconds = 2;
    // Options are read in pairs, so a last flag without a value is ignored.
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--clients") clients = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--seconds") seconds = std::atof(argv[i + 1]);
    }
    std::string templ = (std::filesystem::temp_directory_path() / "corvello-load-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so templ holds the real folder name afterwards.
    if (!mkdtemp(templ.data())) return 2;
    const std::filesystem::path home = templ;
    const Server server = start(argv[1], home);

    Client setup(server);
    // An error during setup ends the run. The server is killed first because it would outlive this
    // process, and exit code 2 stays apart from the 1 of failed checks.
    auto must = [&](const std::string& command, const Json& args) {
        auto [status, body] = setup.invoke(command, args);
        if (status != 200) {
            std::fprintf(stderr, "%s: HTTP %d %s\n", command.c_str(), status, body.c_str());
            kill(server.pid, SIGKILL);
            std::exit(2);
        }
        return Json::parse(body);
    };
    must("setup_provision", {{"business", {{"business_name", "Load Stores"}}},
                             {"admin", {{"username", "owner"}, {"full_name", "Owner"}, {"password", "load-test-pass"}}}});
    // Once the administrator exists, the rest of setup is theirs.
    const Json login = must("auth_login", {{"username", "owner"}, {"password", "load-test-pass"}});
    setup.session = login["token"].get<std::string>();
    must("settings_set", {{"key", "setup_completed"}, {"value", "true"}});
    const std::int64_t user = login["user"]["id"].get<std::int64_t>();
    std::vector<std::int64_t> products;
    for (int i = 0; i < 20; ++i)
        products.push_back(must("products_create", {{"data", {{"name", "Item " + std::to_string(i)},
                                                              {"price", 10},
                                                              {"stock_quantity", 1000}}}})
                               .get<std::int64_t>());

    // m guards the three sets; reads is atomic because it is counted outside the lock.
    std::mutex m;
    std::set<std::string> answered, refused, unknown;
    std::atomic<long> reads{0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t)
        threads.emplace_back([&, t] {
            // Each thread has its own client but sends the one session that setup obtained.
            Client c(server);
            c.session = setup.session;
            for (int n = 0; std::chrono::steady_clock::now() < until; ++n) {
                if (n % 5 == 4) {  // a read between the writes
                    auto [status, body] = c.invoke("sales_get_all", {{"limit", 20}});
                    check(status == 200, "sales_get_all answered " + std::to_string(status));
                    ++reads;
                    continue;
                }
                // Thread and turn make the marker unique, for example load-2-13. It is stored as
                // the sale's notes, which is how the row is recognised later.
                const std::string marker = "load-" + std::to_string(t) + "-" + std::to_string(n);
                // The read branch comes first, so n = 24 is a read although 24 % 7 is 3. Each 35
                // turns give 7 reads, 4 bad sales (n = 3, 10, 17, 31) and 24 sound ones.
                const bool bad = n % 7 == 3;  // refused by the product's foreign key
                const std::int64_t product = bad ? 999999 : products[static_cast<std::size_t>((t + n) % 20)];
                Json line = {{"product_id", product}, {"product_name", "Item"}, {"quantity", 1},
                             {"unit_price", 10},      {"discount", 0},          {"line_total", 10}};
                Json data = {{"user_id", user},       {"subtotal", 10}, {"tax_amount", 0},
                             {"total", 10},           {"payment_method", "cash"},
                             {"notes", marker},       {"items", Json::array({line})}};
                auto [status, body] = c.invoke("sales_create", {{"data", data}});
                // The lock is taken after the answer has come, so the requests of different
                // threads can still overlap.
                std::lock_guard lock(m);
                if (status == 200) answered.insert(marker);
                else if (status == 400) refused.insert(marker);
                else unknown.insert(marker);
                if (status == 400 && !bad) check(false, "a sound sale was refused: " + body);
                if (status == 200 && bad) check(false, "a sale of a missing product was answered");
            }
        });
    for (auto& t : threads) t.join();

    // All clients have finished by now. Waiting for the server to end before opening the database
    // means that it can no longer write while the rows are counted.
    kill(server.pid, SIGTERM);
    int status = 0;
    waitpid(server.pid, &status, 0);

    sqlite3* db = nullptr;
    const auto file = home / "data" / "com.corvello.desktop" / "corvello.db";
    // Opening read-only also makes a missing file an error instead of creating an empty database.
    check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK, "cannot open the database");
    // A multiset keeps duplicates, so a sale stored twice counts 2 and fails the test for exactly
    // one.
    std::multiset<std::string> stored;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT notes FROM sales", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        stored.insert(sqlite3_column_text(s, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "");
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    check(sqlite3_step(s) == SQLITE_ROW && std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "ok",
          "integrity_check");
    sqlite3_finalize(s);
    sqlite3_close(db);

    for (const auto& marker : answered) check(stored.count(marker) == 1, "answered sale " + marker + " stored " +
                                                                            std::to_string(stored.count(marker)) + " times");
    for (const auto& marker : refused) check(stored.count(marker) == 0, "refused sale " + marker + " was stored");
    // This is the only place where unknown sales matter: they may be stored or not, but a row with
    // any other marker is an error.
    for (const auto& marker : stored)
        check(answered.count(marker) || unknown.count(marker), "sale " + marker + " stored but never answered");
    // These two checks keep an idle run from passing: with 6 clients at least 7 sales must be
    // answered, and one must be refused.
    check(answered.size() > static_cast<std::size_t>(clients), "too few sales answered to say anything");
    check(!refused.empty(), "no refusal happened");

    std::printf("%d clients, %.1f s: %zu sales answered, %zu refused, %zu without an answer, %ld reads; %s\n", clients,
                seconds, answered.size(), refused.size(), unknown.size(), reads.load(), failures.load() ? "FAILED" : "ok");
    std::filesystem::remove_all(home);
    return failures.load() ? 1 : 0;
}
