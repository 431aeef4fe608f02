/*
 * Writes JSON as compact text and describes JSON values in words for failure details. write_json
 * walks a tree recursively, sending its strings to append_json_string and its floating point
 * numbers to append_number by way of format_number. Code that writes without a tree can call those
 * two directly and gets the same bytes. The append functions add to the end of out and never clear
 * it, so a caller can build one text from many calls.
 */
#include "record/json_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace corvello {

namespace {

// The shortest round-trip form split into its digits and decimal exponent:
// value = 0.d1d2d3... * 10^point. Fixed buffers: this runs for every number
// of every result.
struct Decimal {
    // A double needs at most 17 significant digits to survive the round trip, so these fit.
    char digits[24];
    int count = 0;
    int point = 0;
    bool negative = false;
};

// Expects a finite value, which append_number makes sure of. 1234.5 is printed as 1.2345e+03,
// giving the digits 12345 and point 4, that is 0.12345 * 10^4.
Decimal shortest_decimal(double value) {
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char* p = buf;
    const char* end = res.ptr;
    Decimal d;
    if (p < end && *p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') d.digits[d.count++] = *p;
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
    int exponent = 0;
    if (p < end) {
        ++p;  // 'e'
        // from_chars accepts a minus sign but not a plus; left in place, the plus would make the
        // parse fail and the exponent stay 0.
        if (p < end && *p == '+') ++p;
        std::from_chars(p, end, exponent);
    }
    // The printed form has one digit before the dot, while Decimal has none, hence one more.
    d.point = exponent + 1;
    return d;
}

// Places the dot by comparing point with the digit count. 0.05 has digits 5 and point -1, so one
// zero goes between "0." and the 5. 1e15 has digit 1 and point 16, so fifteen zeros and ".0"
// follow. 12.5 has digits 125 and point 2, so the dot falls inside. The sign is left to the
// caller.
void append_plain(std::string& out, const Decimal& d) {
    const int n = d.count;
    if (d.point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.point), '0');
        out.append(d.digits, static_cast<std::size_t>(n));
    } else if (d.point >= n) {
        out.append(d.digits, static_cast<std::size_t>(n));
        out.append(static_cast<std::size_t>(d.point - n), '0');
        out += ".0";
    } else {
        out.append(d.digits, static_cast<std::size_t>(d.point));
        out += '.';
        out.append(d.digits + d.point, static_cast<std::size_t>(n - d.point));
    }
}

// Undoes the shift made in shortest_decimal: digits 15 with point -6 become 1.5e-7. A positive
// exponent gets no plus sign, as in 1e16.
void append_exponent(std::string& out, const Decimal& d) {
    out += d.digits[0];
    if (d.count > 1) {
        out += '.';
        out.append(d.digits + 1, static_cast<std::size_t>(d.count - 1));
    }
    out += 'e';
    char buf[8];
    auto res = std::to_chars(buf, buf + sizeof buf, d.point - 1);
    out.append(buf, res.ptr);
}

// Recurses once for each level of nesting. Discarded and binary values have no JSON form and
// become null.
void write_value(std::string& out, const OrderedJson& v) {
    switch (v.type()) {
        case OrderedJson::value_t::null:
        case OrderedJson::value_t::discarded:
            out += "null";
            break;
        case OrderedJson::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            break;
        case OrderedJson::value_t::number_integer:
            out += std::to_string(v.get<std::int64_t>());
            break;
        case OrderedJson::value_t::number_unsigned:
            out += std::to_string(v.get<std::uint64_t>());
            break;
        case OrderedJson::value_t::number_float:
            out += format_number(v.get<double>());
            break;
        case OrderedJson::value_t::string:
            append_json_string(out, v.get_ref<const std::string&>());
            break;
        case OrderedJson::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& item : v) {
                if (!first) out += ',';
                first = false;
                write_value(out, item);
            }
            out += ']';
            break;
        }
        case OrderedJson::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                append_json_string(out, it.key());
                out += ':';
                write_value(out, it.value());
            }
            out += '}';
            break;
        }
        case OrderedJson::value_t::binary:
            out += "null";
            break;
    }
}

}  // namespace

void append_number(std::string& out, double value) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Handled before the whole-number path, where the cast to an integer would lose the sign of
    // -0.0.
    if (value == 0.0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    // Whole amounts and quantities are the usual case: their shortest form
    // is the integer's digits, written without the round trip's search.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        // Below 1e15 the cast to int64_t is exact. The ".0" added after the digits keeps the
        // number recognisable as floating point: 1250 is written as 1250.0.
        char buf[24];
        auto res = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(value));
        out.append(buf, res.ptr);
        out += ".0";
        return;
    }
    Decimal d = shortest_decimal(value);
    if (d.negative) out += '-';
    // Chooses the notation by size alone: 0.00001 is still written out, 0.000001 becomes 1e-6, and
    // 1e16 is the first power of ten above to get an exponent.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-5 && magnitude < 1e16)
        append_plain(out, d);
    else
        append_exponent(out, d);
}

std::string format_number(double value) {
    std::string out;
    append_number(out, value);
    return out;
}

// Copies stretches that need no escape in one go. For a"b, the quote flushes a, its escape is
// written, and b follows after the loop.
void append_json_string(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;  // start of the pending stretch that needs no escape
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and so be
        // taken for control characters. As it is, UTF-8 text passes through unchanged and
        // unchecked.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
        }
    }
    // Writes what follows the last escape, or the whole text when nothing needed one.
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

std::string json_string(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

std::string write_json(const OrderedJson& value) {
    std::string out;
    write_value(out, value);
    return out;
}

// Scalars are shown with their value, strings quoted and escaped in full, but arrays and objects
// only by kind. Floating point numbers use the output format, so 3.0 is described as floating
// point `3.0`.
std::string describe_value(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case Json::value_t::number_float: return "floating point `" + format_number(value.get<double>()) + "`";
        case Json::value_t::string: return "string " + json_string(value.get_ref<const std::string&>());
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "bytes";
    }
}

}  // namespace corvello
