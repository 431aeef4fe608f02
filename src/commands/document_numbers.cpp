#include "commands/document_numbers.hpp"

#include <fmt/format.h>

#include <charconv>
#include <limits>
#include <string>
#include <vector>

namespace corvello::documents {

namespace {

std::string local_day(std::time_t now) {
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
    return buf;
}

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Whether `text` begins with `base` as LIKE compares them: the letters A to Z
// regardless of case, every other byte exactly (a base holds no wildcard).
bool starts_like(std::string_view text, std::string_view base) {
    if (text.size() < base.size()) return false;
    for (std::size_t i = 0; i < base.size(); ++i)
        if (fold(text[i]) != fold(base[i])) return false;
    return true;
}

// Every spelling of the base under that folding (a prefix has at most three
// letters, so at most eight).
std::vector<std::string> spellings(const std::string& base) {
    std::vector<std::string> out{base};
    for (std::size_t i = 0; i < base.size(); ++i) {
        const char c = base[i];
        if (fold(c) == c && !(c >= 'a' && c <= 'z')) continue;
        const std::size_t n = out.size();
        for (std::size_t k = 0; k < n; ++k) {
            out.push_back(out[k]);
            out.back()[i] = fold(c) == c ? static_cast<char>(c - 32) : fold(c);
        }
    }
    return out;
}

// The newest row of the table is the day's newest number except for a day's
// first document: one row read. Otherwise the day's numbers are found as
// ranges of the number column's unique index, one per spelling, rather than
// by walking back through every older row; the LIKE still decides.
std::optional<std::string> lookup_newest(db::Connection& conn, std::string_view table, std::string_view column,
                                         const std::string& base) {
    auto newest = conn.prepare(fmt::format("SELECT {0} FROM {1} ORDER BY id DESC LIMIT 1", column, table));
    if (!newest.step()) return std::nullopt;
    if (sqlite3_column_type(newest.handle(), 0) == SQLITE_TEXT) {
        auto number = newest.get<std::string>(0);
        if (starts_like(number, base)) return number;
    }
    const auto variants = spellings(base);
    std::string ranges;
    for (std::size_t k = 0; k < variants.size(); ++k)
        ranges += fmt::format("{0}({1} >= ?{2} AND {1} < ?{3})", k ? " OR " : "", column, 2 + 2 * k, 3 + 2 * k);
    auto stmt = conn.prepare(fmt::format(
        "SELECT {0} FROM {1} WHERE id = (SELECT max(id) FROM {1} WHERE ({2}) AND {0} LIKE ?1)", column, table, ranges));
    stmt.bind(1, base + "%");
    for (std::size_t k = 0; k < variants.size(); ++k) {
        std::string upper = variants[k];
        upper.back() = static_cast<char>(upper.back() + 1);  // the base ends in '-': no carry
        stmt.bind(static_cast<int>(2 + 2 * k), variants[k]);
        stmt.bind(static_cast<int>(3 + 2 * k), upper);
    }
    if (!stmt.step() || stmt.is_null(0)) return std::nullopt;
    return stmt.get<std::string>(0);
}

// A failed lookup gives none, unless the engine ended the caller's
// transaction with it: the caller's next writes would then each commit on
// their own, so the failure is passed on and the caller rolls back.
std::optional<std::string> newest_number(db::Connection& conn, std::string_view table, std::string_view column,
                                         const std::string& base) {
    const bool in_transaction = !sqlite3_get_autocommit(conn.handle());
    try {
        return lookup_newest(conn, table, column, base);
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
