// Kills a process that records sales, sales returns and purchases with
// SIGKILL at random moments, then reopens its database and checks it: the
// engine's integrity check, every acknowledged document present, every
// document whole (header, lines, stock-log rows, customer total) and every
// tracked product's stock equal to its opening stock plus its log.
//
//   corvello_crash_test [--rounds N] [--seed S] [--max-delay-ms M]
//
// The suite runs a short count; run thousands of rounds by hand.
#include "db/database.hpp"
#include "dispatch/registry.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace corvello;

// The parent builds one database file and then, round after round, forks a child that records
// documents in it through handle_command. The child reports each answered document over a pipe;
// the parent kills it after a random delay, drains the pipe and hands the reported ids to verify.
// The file is kept between rounds, so each check covers what all earlier rounds left as well.
// Failures are counted in one global that ends the loop and sets the exit code.
constexpr int kTracked = 12;
// These products are left out of the stock check, yet documents still name them, and verify
// expects a stock-log row for their lines too.
constexpr int kUntracked = 3;
// Shared by make_fixture, which stores it as stock, and verify, which subtracts it again; the two
// must agree.
constexpr double kOpening = 1000;
// The session row in the fixture and the calls of the child must carry the same token, or the
// commands have no signed-in user.
const char* kToken = "crash-test-session";

// Raised by check in the parent. A value other than 0 stops the rounds and makes the program
// return 1.
int failures = 0;

void check(bool ok, const std::string& what) {
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    }
}

// A query without a value gives -1, which equals neither the 0 nor the 1 that callers compare
// with, so a missing answer counts as a failed check.
std::int64_t int_of(db::Connection& conn, const std::string& sql) {
    return db::query_value<std::int64_t>(conn, sql).value_or(-1);
}

// The user (a manager: purchases are theirs), the products (ids 1..15, the last three untracked) and a party.
void make_fixture(const std::filesystem::path& file) {
    // The connection is local and gone before main forks. SQLite connections must not be carried
    // across a fork, so parent and child each open the file for themselves.
    auto conn = db::open_database_at(file);
    db::Transaction tx(conn);
    // The first row of a new table gets id 1, and the session below and all recorded documents
    // refer to user 1.
    conn.execute("INSERT INTO users (username, password_hash, full_name, role) VALUES ('till', 'x', 'Till', "
                 "'manager')");
    conn.execute("INSERT INTO sessions (user_id, token, expires_at) VALUES (1, ?1, datetime('now', '+1 day'))",
                 kToken);
    // The last argument sets track_inventory: true for products 1 to 12, false for 13 to 15.
    for (int i = 1; i <= kTracked + kUntracked; ++i)
        conn.execute("INSERT INTO products (name, price, stock_quantity, track_inventory) VALUES (?1, 10, ?2, ?3)",
                     "Product " + std::to_string(i), kOpening, i <= kTracked);
    conn.execute("INSERT INTO parties (name, type) VALUES ('Asha Traders', 'both')");
    tx.commit();
}

// The child: records documents until it is killed, writing "kind id" to the
// pipe once each is answered.
[[noreturn]] void record_forever(const std::filesystem::path& file, int ack_fd, unsigned seed) {
    // Opened after the fork, so in odd rounds the kill may also land inside this call.
    DbState state(db::open_database_at(file));
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Runs after the command has answered. A kill between the commit and this write leaves a
    // stored document that was not reported, which verify accepts: it asks that reported documents
    // exist, not the reverse.
    auto ack = [&](const char* kind, std::int64_t id) {
        const std::string line = std::string(kind) + " " + std::to_string(id) + "\n";
        // _exit skips the exit handlers and stream buffers inherited from the parent. The codes 3
        // to 7 differ by place, so the status that main prints tells which step failed.
        if (write(ack_fd, line.data(), line.size()) < 0) _exit(3);
    };
    auto call = [&](const char* command, Json args) {
        return handle_command(state, command, CallArgs{std::move(args), false, kToken});
    };
    // Holds the sales of this process alone, so returns refer to sales made in the current round.
    std::vector<std::int64_t> sales;
    // Sent once the database is open; main waits for this line in even rounds.
    ack("ready", 0);
    for (;;) {
        // Of ten values, 0 to 5 make a sale, 6 and 7 a return, 8 and 9 a purchase. With no sale
        // yet there is nothing to return, so the first document is a sale whatever is drawn.
        const int what = pick(0, 9);
        if (what < 6 || sales.empty()) {
            const int n = pick(1, 5);
            Json items = Json::array();
            double total = 0;
            for (int k = 0; k < n; ++k) {
                const double qty = pick(1, 3);
                items.push_back({{"product_id", pick(1, kTracked + kUntracked)}, {"product_name", "P"},
                                 {"quantity", qty}, {"unit_price", 10}, {"discount", 0}, {"line_total", qty * 10}});
                total += qty * 10;
            }
            // The note records how many lines were sent, for example "n=3". verify compares it
            // with the stored lines, which reveals a document that was saved in part.
            Json data = {{"user_id", 1},         {"subtotal", total},
                         {"tax_amount", 0},      {"total", total},
                         {"payment_method", "cash"}, {"notes", "n=" + std::to_string(n)},
                         {"items", items}};
            // About half of the sales name a customer, so the running total kept on the customer
            // is exercised along with plain sales.
            if (pick(0, 1)) data["customer_id"] = 1;
            Reply r = call("sales_create", {{"data", data}});
            if (!r.ok) _exit(4);
            const auto id = Json::parse(r.text)["id"].get<std::int64_t>();
            sales.push_back(id);
            ack("sale", id);
        } else if (what < 8) {
            const auto sale = sales[static_cast<std::size_t>(pick(0, static_cast<int>(sales.size()) - 1))];
            // Read afresh each time, because earlier returns of the same sale have raised
            // returned_qty.
            Reply detail = call("sales_get_by_id", {{"id", sale}});
            if (!detail.ok) _exit(5);
            Json items = Json::array();
            // Takes one unit of each line that has one left: sold 2 and returned 1 qualifies, sold
            // 2 and returned 2 does not.
            for (const auto& line : Json::parse(detail.text)["items"])
                if (line["quantity"].get<double>() - line["returned_qty"].get<double>() >= 1)
                    items.push_back({{"sale_item_id", line["id"]}, {"product_id", line["product_id"]},
                                     {"quantity", 1}});
            // A sale that is fully returned gives no lines, so another action is drawn instead of
            // sending an empty return.
            if (items.empty()) continue;
            Reply r = call("sales_returns_create", {{"saleId", sale},
                                                    {"userId", 1},
                                                    {"reason", "n=" + std::to_string(items.size())},
                                                    {"items", items}});
            if (!r.ok) _exit(6);
            ack("return", Json::parse(r.text)["id"].get<std::int64_t>());
        } else {
            const int n = pick(1, 4);
            Json items = Json::array();
            for (int k = 0; k < n; ++k)
                items.push_back({{"product_id", pick(1, kTracked + kUntracked)}, {"product_name", "P"},
                                 {"quantity", pick(5, 20)}, {"unit_price", 8}, {"gst_rate", 0}, {"tax_amount", 0},
                                 {"line_total", 8}});
            // The amounts are fixed whatever the lines hold; for purchases verify compares line
            // counts and quantities, not money.
            Json data = {{"user_id", 1}, {"subtotal", 8}, {"tax_amount", 0}, {"total", 8},
                         {"notes", "n=" + std::to_string(n)}, {"items", items}};
            Reply r = call("purchases_create", {{"data", data}});
            if (!r.ok) _exit(7);
            // The reply is the bare id here, while sales_create and sales_returns_create answer
            // with an object that has an id field.
            ack("purchase", Json::parse(r.text).get<std::int64_t>());
        }
    }
}

// Everything the checks read after a kill.
void verify(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::int64_t>>& acked,
            int round) {
    const std::string at = "round " + std::to_string(round) + ": ";
    // The first open after the kill, in which SQLite recovers from whatever the killed process
    // left unfinished.
    auto conn = db::open_database_at(file);
    // SQLite answers with a single "ok" row for a sound file and with descriptions of the problems
    // otherwise, the first of which ends up in the failure text.
    auto integrity = db::query_value<std::string>(conn, "PRAGMA integrity_check");
    check(integrity == "ok", at + "integrity_check says " + integrity.value_or("nothing"));
    check(int_of(conn, "SELECT COUNT(*) FROM pragma_foreign_key_check") == 0, at + "foreign key check");

    const std::map<std::string, std::string> table{
        {"sale", "sales"}, {"return", "sales_returns"}, {"purchase", "purchases"}};
    for (const auto& [kind, id] : acked)
        check(int_of(conn, fmt::format("SELECT COUNT(*) FROM {} WHERE id = {}", table.at(kind), id)) == 1,
              at + "acknowledged " + kind + " " + std::to_string(id) + " is missing");

    // Each header's "n=" names its line count; lines and log rows match it,
    // and no line or log row is without its header.
    struct Doc {
        // The names are spliced into the SQL below. count_column holds the "n=" text, type is the
        // value in inventory_movements, and sign turns line quantities into stock changes: "-" for
        // sales, which take stock, and nothing for returns and purchases, which add it.
        const char* header;
        const char* count_column;
        const char* lines;
        const char* line_key;
        const char* type;
        const char* sign;
    };
    for (const Doc& d : {Doc{"sales", "notes", "sale_items", "sale_id", "sale", "-"},
                         Doc{"sales_returns", "reason", "return_items", "return_id", "return", ""},
                         Doc{"purchases", "notes", "purchase_items", "purchase_id", "purchase", ""}}) {
        // SQL's substr counts from 1, so position 3 of "n=4" is "4", which the cast makes a number
        // to compare with the stored lines.
        check(int_of(conn, fmt::format("SELECT COUNT(*) FROM {0} h WHERE CAST(substr(h.{1}, 3) AS INTEGER) <> "
                                       "(SELECT COUNT(*) FROM {2} l WHERE l.{3} = h.id)",
                                       d.header, d.count_column, d.lines, d.line_key)) == 0,
              at + d.header + " with a line count other than their own");
        // The type must be part of the match, since a sale and a return can share the same id in
        // reference_id.
        check(int_of(conn, fmt::format("SELECT COUNT(*) FROM {0} h WHERE (SELECT COUNT(*) FROM {2} l WHERE "
                                       "l.{3} = h.id) <> (SELECT COUNT(*) FROM inventory_movements m WHERE "
                                       "m.type = '{4}' AND m.reference_id = h.id)",
                                       d.header, d.count_column, d.lines, d.line_key, d.type)) == 0,
              at + d.header + " whose stock-log rows do not match their lines");
        // Lines of 2 and 3 in a sale sum to -5 through the sign, and the log must say -5 too. The
        // tolerance covers rounding of floating-point sums.
        check(int_of(conn, fmt::format("SELECT COUNT(*) FROM {0} h WHERE abs((SELECT COALESCE(SUM({5}l.quantity), 0) "
                                       "FROM {2} l WHERE l.{3} = h.id) - (SELECT COALESCE(SUM(m.quantity_change), 0) "
                                       "FROM inventory_movements m WHERE m.type = '{4}' AND m.reference_id = h.id)) "
                                       "> 1e-9",
                                       d.header, d.count_column, d.lines, d.line_key, d.type, d.sign)) == 0,
              at + d.header + " whose stock-log quantities do not match their lines");
        // The queries above start from headers and cannot see lines whose header is gone; this one
        // and the next look from the other side.
        check(int_of(conn, fmt::format("SELECT COUNT(*) FROM {0} l WHERE l.{1} NOT IN (SELECT id FROM {2})",
                                       d.lines, d.line_key, d.header)) == 0,
              at + d.lines + " without their document");
        check(int_of(conn, fmt::format("SELECT COUNT(*) FROM inventory_movements m WHERE m.type = '{0}' AND "
                                       "m.reference_id NOT IN (SELECT id FROM {1})",
                                       d.type, d.header)) == 0,
              at + "stock-log rows of type " + d.type + " without their document");
    }
    check(int_of(conn, "SELECT COUNT(*) FROM sales_returns r WHERE abs(r.total - (SELECT COALESCE(SUM(line_total + "
                       "tax_amount), 0) FROM return_items i WHERE i.return_id = r.id)) > 1e-6") == 0,
          at + "credit notes whose total is not the sum of their lines");
    // The customer total is the sum of the sales alone; returns are not taken off it.
    check(int_of(conn, "SELECT COUNT(*) FROM customers c WHERE abs(c.total_purchases - (SELECT COALESCE(SUM(total), "
                       "0) FROM sales s WHERE s.customer_id = c.id)) > 1e-6") == 0,
          at + "customer totals that are not the sum of their sales");
    // For example, a product sold 3, returned 1 and bought 10 times has stock 1008, and 1008 -
    // 1000 - (-3 + 1 + 10) is 0.
    check(int_of(conn, fmt::format("SELECT COUNT(*) FROM products p WHERE p.track_inventory = 1 AND "
                                   "abs(p.stock_quantity - {} - (SELECT COALESCE(SUM(quantity_change), 0) FROM "
                                   "inventory_movements m WHERE m.product_id = p.id)) > 1e-9",
                                   kOpening)) == 0,
          at + "tracked products whose stock is not the opening stock plus their log");
}

// To be called once the child is dead and the parent has closed its own write end. The pipe keeps
// what was written before the kill, and read then returns 0 at the end instead of blocking.
std::vector<std::pair<std::string, std::int64_t>> read_acks(int fd) {
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
    std::vector<std::pair<std::string, std::int64_t>> out;
    std::size_t pos = 0;
    while (true) {
        const auto end = all.find('\n', pos);
        if (end == std::string::npos) break;  // a torn last line was never acknowledged whole
        const auto line = all.substr(pos, end - pos);
        const auto space = line.find(' ');
        pos = end + 1;
        // Present in odd rounds; in even rounds main has already consumed this line. It names no
        // document.
        if (line.substr(0, space) == "ready") continue;
        // "sale 17" becomes the pair of "sale" and 17.
        out.emplace_back(line.substr(0, space), std::stoll(line.substr(space + 1)));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 10;
    // Printed below so that a run can be repeated with the same choices through --seed; the exact
    // moment of each kill still depends on the machine.
    unsigned seed = std::random_device{}();
    int max_delay_ms = 60;
    // Reads options as name and value pairs. An unknown name is skipped with its value, and a last
    // name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--rounds") rounds = std::atoi(argv[i + 1]);
        else if (key == "--seed") seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (key == "--max-delay-ms") max_delay_ms = std::atoi(argv[i + 1]);
    }
    std::printf("crash test: %d rounds, seed %u\n", rounds, seed);

    std::string templ = (std::filesystem::temp_directory_path() / "corvello-crash-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so templ holds the real path
    // only after this call.
    if (!mkdtemp(templ.data())) return 2;
    const std::filesystem::path dir = templ, file = dir / "corvello.db";
    make_fixture(file);

    std::mt19937 rng(seed);
    std::size_t documents = 0;
    for (int round = 1; round <= rounds && failures == 0; ++round) {
        int fds[2];
        if (pipe(fds) != 0) return 2;
        // Drawn before the fork so that the parent's generator moves on and each round gets a new
        // seed.
        const unsigned child_seed = static_cast<unsigned>(rng());
        const pid_t pid = fork();
        // record_forever does not return, so the child cannot fall through into the parent's code
        // below.
        if (pid == 0) {
            close(fds[0]);
            record_forever(file, fds[1], child_seed);
        }
        // While the parent held this end open, read_acks would wait for an end of file that could
        // not come.
        close(fds[1]);
        // Every other round is killed from the start (opening and the schema
        // included), the others once the child is writing.
        if (round % 2 == 0) {
            char c;
            // Reads byte by byte so that nothing after the first newline is taken away from
            // read_acks. The loop also ends if the child dies before it is ready.
            while (read(fds[0], &c, 1) == 1 && c != '\n') {
            }
        }
        // Between 1 ms and the chosen bound, 60 ms by default, in microsecond steps so that kills
        // land at finely spread points.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(1000, max_delay_ms * 1000)(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so verify does not open the file beside a living
        // writer.
        waitpid(pid, &status, 0);
        const auto acked = read_acks(fds[0]);
        close(fds[0]);
        // An end other than by our signal means that a step of the child failed. The raw status is
        // printed; on Linux it holds the exit code shifted left by 8 bits, so code 4 shows as
        // 1024.
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
            check(false, "round " + std::to_string(round) + ": the child ended by itself (status " +
                             std::to_string(status) + ")");
            break;
        }
        documents += acked.size();
        verify(file, acked, round);
    }
    std::printf("%zu documents acknowledged before the kills; %s\n", documents,
                failures ? "FAILED" : "every check passed");
    std::filesystem::remove_all(dir);
    return failures ? 1 : 0;
}
