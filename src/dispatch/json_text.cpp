/*
 * Writes JSON values as text, appending to one output string as it walks the tree. Numbers with a
 * fraction type go through format_number, which splits the shortest round-trip digits from their
 * exponent and then lays them out plainly or with an exponent. Strings and object keys share one
 * escaping routine. describe_value reuses both for its short descriptions of a value.
 */
#include "dispatch/json_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace corvello {

namespace {

// Splits the shortest round-trip form into its digits and decimal exponent:
// value = 0.d1d2d3... * 10^point.
struct Decimal {
    // Holds no dot, no sign and no trailing zeros beyond the first digit.
    std::string digits;
    int point = 0;
    bool negative = false;
};

// 1234.5 comes from to_chars as "1.2345e+03", giving digits "12345" and point 4. Expects a finite
// value: "inf" or "nan" has no exponent to split at.
Decimal shortest_decimal(double value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    Decimal d;
    if (!text.empty() && text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    auto e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    // Copied into a string because atoi needs a terminating null, which the view lacks. It also
    // takes the plus sign and leading zero of "+03".
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    for (char c : mantissa)
        if (c != '.') d.digits.push_back(c);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    // Scientific form has one digit before the dot and Decimal has none, so the exponent grows by
    // one.
    d.point = exponent + 1;
    return d;
}

// Three layouts, by where the dot falls. 0.00012 has digits "12" and point -3: "0.", three zeros,
// "12". 1200 has point 4: "12", two zeros, ".0". 12.5 has digits "125" and point 2, so the dot
// goes inside. The sign is left to format_number.
void append_plain(std::string& out, const Decimal& d) {
    const int n = static_cast<int>(d.digits.size());
    if (d.point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.point), '0');
        out += d.digits;
    } else if (d.point >= n) {
        out += d.digits;
        out.append(static_cast<std::size_t>(d.point - n), '0');
        out += ".0";
    } else {
        out += d.digits.substr(0, static_cast<std::size_t>(d.point));
        out += '.';
        out += d.digits.substr(static_cast<std::size_t>(d.point));
    }
}

// Undoes the shift made in shortest_decimal: 1.5e-7 is held as "15" with point -6 and written
// "1.5e-7". A single digit gets no dot, and a positive exponent no plus sign, as in "1e16".
void append_exponent(std::string& out, const Decimal& d) {
    out += d.digits[0];
    if (d.digits.size() > 1) {
        out += '.';
        out += d.digits.substr(1);
    }
    out += 'e';
    out += std::to_string(d.point - 1);
}

// Calls itself for each nested array or object, so stack use grows with the depth of the value.
// Integers keep their own form, so integer 12 gives "12" and floating point 12 gives "12.0".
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
        // JSON has no form for raw bytes, so their content is not written.
        case OrderedJson::value_t::binary:
            out += "null";
            break;
    }
}

}  // namespace

std::string format_number(double value) {
    // JSON has no infinity or NaN.
    if (!std::isfinite(value)) return "null";
    // Zero is settled here because -0.0 compares equal to 0.0 and only signbit tells them apart.
    if (value == 0.0) return std::signbit(value) ? "-0.0" : "0.0";
    Decimal d = shortest_decimal(value);
    std::string out;
    if (d.negative) out += '-';
    const double magnitude = std::fabs(value);
    // The lower bound is included and the upper is not: 1e-5 gives "0.00001", 1e16 stays "1e16".
    if (magnitude >= 1e-5 && magnitude < 1e16)
        append_plain(out, d);
    else
        append_exponent(out, d);
    return out;
}

void append_json_string(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    // Read as unsigned: with a signed char, the bytes of non-ASCII UTF-8 would be negative, fall
    // below 0x20 and be escaped one by one. As it is, they pass through unchanged and unchecked.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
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

// Strings appear quoted and escaped, so a line break in the input can't break the message. Arrays
// and objects are named without their content.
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
        // Binary values, and also discarded ones.
        default: return "bytes";
    }
}

}  // namespace corvello
