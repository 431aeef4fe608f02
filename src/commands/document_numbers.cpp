#include "commands/document_numbers.hpp"

#include <fmt/format.h>

#include <charconv>
#include <limits>

namespace corvello::documents {

namespace {

std::string local_day(std::time_t now) {
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
    return buf;
}

// A failed lookup gives none, unless the engine ended the caller's
// transaction with it: the caller's next writes would then each commit on
// their own, so the failure is passed on and the caller rolls back.
std::optional<std::string> newest_number(db::Connection& conn, std::string_view table, std::string_view column,
                                         const std::string& base) {
    const bool in_transaction = !sqlite3_get_autocommit(conn.handle());
    try {
        auto stmt = conn.prepare(fmt::format("SELECT {0} FROM {1} WHERE {0} LIKE ?1 ORDER BY id DESC LIMIT 1",
                                             column, table));
        stmt.bind(1, base + "%");
        if (!stmt.step() || stmt.is_null(0)) return std::nullopt;
        return stmt.get<std::string>(0);
    } catch (const std::exception&) {
        if (in_transaction && sqlite3_get_autocommit(conn.handle())) throw;
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::int64_t> following_sequence(std::string_view number) {
    auto dash = number.rfind('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::string_view tail = number.substr(dash + 1);
    const bool plus = !tail.empty() && tail.front() == '+';
    if (plus) tail.remove_prefix(1);
    if (tail.empty() || (plus && tail.front() == '-')) return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), value);
    if (ec != std::errc() || end != tail.data() + tail.size()) return std::nullopt;
    if (value == std::numeric_limits<std::int64_t>::max()) return std::nullopt;
    return value + 1;
}

std::string next_document_number_at(db::Connection& conn, std::string_view table, std::string_view column,
                                    std::string_view prefix, std::time_t now) {
    const std::string base = fmt::format("{}-{}-", prefix, local_day(now));
    std::int64_t sequence = 1;
    if (auto newest = newest_number(conn, table, column, base))
        sequence = following_sequence(*newest).value_or(1);
    return fmt::format("{}{:04}", base, sequence);
}

std::string next_document_number(db::Connection& conn, std::string_view table, std::string_view column,
                                 std::string_view prefix) {
    return next_document_number_at(conn, table, column, prefix, std::time(nullptr));
}

}  // namespace corvello::documents
