/*
 * Maps C++ types to and from JSON through specialisations of one template, Kind<T>. Its static
 * functions split the work: expect names the type in failure details, read fills a value or
 * returns the failure, write builds a JSON tree, and append writes text directly. Containers and
 * records call the Kind of what they hold, so one call walks a whole nested value, and an inner
 * failure comes back unchanged, without the path to it. from_json, to_json and append_json are the
 * general entry points. After a failed read the target may be partly filled, so callers should
 * discard it.
 */
#pragma once
// Reading argument values by their kind, and writing results by theirs.
// The failure details are the ones the page has always received, word for word.
#include "record/fields.hpp"
#include "record/json_text.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvello {

// The settings map and any other object of texts.
using TextMap = std::map<std::string, std::string>;

// nullopt when the value was read; otherwise the failure detail.
using Detail = std::optional<std::string>;

// The text "abc" sent for an int64_t gives: invalid type: string "abc", expected i64.
inline std::string invalid_type(const Json& v, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", describe_value(v), expected);
}

// Declared without a body, so using a type that has no specialisation fails to compile.
template <class T>
struct Kind;

// Declared ahead of its definition because the optional, vector and record kinds below call it.
// For element types such as int or std::string, argument-dependent lookup would not find it in
// this namespace.
template <class T>
void append_json(std::string& out, const T& value);

template <class T>
    requires std::is_integral_v<T>
void append_integer(std::string& out, T v) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot run
    // out of room and its error code is not checked.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

template <class T>
constexpr std::string_view integer_word() {
    if constexpr (std::is_same_v<T, std::int64_t>) return "i64";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
    else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
    else if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
    else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
    else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
    else return "u8";
}

// Accepts JSON integers only: 3.0 is a floating point value and is refused as an invalid type,
// while an integer outside the range of T is an invalid value. For int8_t, 200 fails with: invalid
// value: integer `200`, expected i8.
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Kind<T> {
    static std::string expect() { return std::string(integer_word<T>()); }
    static Detail read(const Json& v, T& out) {
        using L = std::numeric_limits<T>;
        // Must come before the is_number_integer test, which is true for unsigned values too.
        // There, a number above the int64_t maximum would be read as a signed one and turn
        // negative.
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(L::max()))
                return fmt::format("invalid value: {}, expected {}", describe_value(v), expect());
            out = static_cast<T>(u);
            return std::nullopt;
        }
        if (v.is_number_integer()) {
            auto i = v.get<std::int64_t>();
            if constexpr (std::is_signed_v<T>) {
                // The bounds are widened to 64 bits and checked before the cast, so an oversized
                // value is reported rather than cut down to fit T.
                if (i < static_cast<std::int64_t>(L::min()) || i > static_cast<std::int64_t>(L::max()))
                    return fmt::format("invalid value: {}, expected {}", describe_value(v), expect());
            } else {
                if (i < 0) return fmt::format("invalid value: {}, expected {}", describe_value(v), expect());
            }
            out = static_cast<T>(i);
            return std::nullopt;
        }
        return invalid_type(v, expect());
    }
    static OrderedJson write(const T& v) { return OrderedJson(v); }
    static void append(std::string& out, const T& v) { append_integer(out, v); }
};

// Integers are accepted as well as floating point values, so 5 reads as 5.0 and append writes it
// back as 5.0.
template <>
struct Kind<double> {
    static std::string expect() { return "f64"; }
    static Detail read(const Json& v, double& out) {
        if (!v.is_number()) return invalid_type(v, expect());
        out = v.get<double>();
        return std::nullopt;
    }
    static OrderedJson write(double v) { return OrderedJson(v); }
    static void append(std::string& out, double v) { append_number(out, v); }
};

template <>
struct Kind<bool> {
    static std::string expect() { return "a boolean"; }
    static Detail read(const Json& v, bool& out) {
        if (!v.is_boolean()) return invalid_type(v, expect());
        out = v.get<bool>();
        return std::nullopt;
    }
    static OrderedJson write(bool v) { return OrderedJson(v); }
    static void append(std::string& out, bool v) { out += v ? "true" : "false"; }
};

template <>
struct Kind<std::string> {
    static std::string expect() { return "a string"; }
    static Detail read(const Json& v, std::string& out) {
        if (!v.is_string()) return invalid_type(v, expect());
        out = v.get<std::string>();
        return std::nullopt;
    }
    static OrderedJson write(const std::string& v) { return OrderedJson(v); }
    static void append(std::string& out, const std::string& v) { append_json_string(out, v); }
};

// An untyped value: anything is accepted as it came.
template <>
struct Kind<Json> {
    static std::string expect() { return "any valid JSON value"; }
    static Detail read(const Json& v, Json& out) {
        out = v;
        return std::nullopt;
    }
    // Json and OrderedJson are different types, so the value crosses over as text. Its object keys
    // keep the order in which Json holds them. There is no append here, so append_json takes the
    // tree route for this kind.
    static OrderedJson write(const Json& v) { return OrderedJson::parse(v.dump()); }
};

// For results only: without a read, this type cannot be used as an argument or as a field of a
// record that is read.
template <>
struct Kind<OrderedJson> {
    static OrderedJson write(const OrderedJson& v) { return v; }
};

// A null reads as an empty optional. An absent key never gets here: read_object and read_argument
// deal with it through is_optional. A wrong type is described in the words of T, so the detail
// does not mention that null was also allowed.
template <class T>
struct Kind<std::optional<T>> {
    static std::string expect() { return Kind<T>::expect(); }
    static Detail read(const Json& v, std::optional<T>& out) {
        if (v.is_null()) {
            out.reset();
            return std::nullopt;
        }
        // Read into a local first, so that a failure leaves out as it was.
        T inner{};
        if (auto d = Kind<T>::read(v, inner)) return d;
        out = std::move(inner);
        return std::nullopt;
    }
    static OrderedJson write(const std::optional<T>& v) { return v ? Kind<T>::write(*v) : OrderedJson(nullptr); }
    static void append(std::string& out, const std::optional<T>& v) {
        // An empty optional is written as null, so a record's key stays in the output even when it
        // has no value.
        if (v) append_json(out, *v);
        else out += "null";
    }
};

template <class T>
struct Kind<std::vector<T>> {
    static std::string expect() { return "a sequence"; }
    static Detail read(const Json& v, std::vector<T>& out) {
        if (!v.is_array()) return invalid_type(v, expect());
        // The array replaces what out held. If an element fails, the ones read before it remain in
        // out.
        out.clear();
        out.reserve(v.size());
        for (const auto& element : v) {
            T item{};
            if (auto d = Kind<T>::read(element, item)) return d;
            out.push_back(std::move(item));
        }
        return std::nullopt;
    }
    static OrderedJson write(const std::vector<T>& v) {
        OrderedJson arr = OrderedJson::array();
        for (const auto& item : v) arr.push_back(Kind<T>::write(item));
        return arr;
    }
    static void append(std::string& out, const std::vector<T>& v) {
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            make_room(out);
            if (i) out += ',';
            append_json(out, v[i]);
        }
        out += ']';
    }
};

template <>
struct Kind<TextMap> {
    static std::string expect() { return "a map"; }
    static Detail read(const Json& v, TextMap& out) {
        if (!v.is_object()) return invalid_type(v, expect());
        out.clear();
        // The first value in key order that is not a string ends the reading, null included. The
        // detail describes that value but not its key.
        for (auto it = v.begin(); it != v.end(); ++it) {  // ascending byte order
            if (!it.value().is_string()) return invalid_type(it.value(), "a string");
            out.emplace(it.key(), it.value().get<std::string>());
        }
        return std::nullopt;
    }
    static OrderedJson write(const TextMap& v) {
        OrderedJson obj = OrderedJson::object();
        for (const auto& [k, value] : v) obj[k] = value;
        return obj;
    }
    static void append(std::string& out, const TextMap& v) {
        out += '{';
        bool first = true;
        for (const auto& [k, value] : v) {
            if (!first) out += ',';
            first = false;
            append_json_string(out, k);
            out += ':';
            append_json_string(out, value);
        }
        out += '}';
    }
};

// Tells at compile time whether a value may be left out: read_object passes over such a field, and
// read_argument accepts a missing key for it.
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// Each field's key as written before its value: `{"name":` for the first,
// `,"name":` for the rest. Built once per record, since every row of a long
// list writes the same keys.
template <Record R>
const std::array<std::string, field_count<R>()>& record_keys() {
    // A function-local static is initialised once even when several threads arrive together, and
    // is only read afterwards. The opening brace is part of the first key, so whoever writes the
    // keys adds just the closing one.
    static const auto keys = [] {
        std::array<std::string, field_count<R>()> k;
        std::size_t i = 0;
        for_each_field<R>([&](const auto& f) {
            k[i] = i ? "," : "{";
            append_json_string(k[i], f.name);
            k[i++] += ':';
        });
        return k;
    }();
    return keys;
}

// Reads a record from an object, matched by field name, or from an array, matched by position in
// the FIELDS list. It is always written as an object, in declaration order.
template <Record R>
struct Kind<R> {
    static std::string expect() { return "struct " + std::string(record_name<R>()); }

    static Detail read(const Json& v, R& out) {
        if (v.is_object()) return read_object(v, out);
        if (v.is_array()) return read_array(v, out);
        return invalid_type(v, expect());
    }

    static OrderedJson write(const R& r) {
        OrderedJson obj = OrderedJson::object();
        for_each_field<R>([&](const auto& f) {
            using M = typename std::decay_t<decltype(f)>::type;
            obj[std::string(f.name)] = Kind<M>::write(r.*(f.member));
        });
        return obj;
    }

    static void append(std::string& out, const R& r) {
        // With no fields there is no first key to carry the opening brace, so both braces are
        // written here.
        if constexpr (field_count<R>() == 0) {
            out += "{}";
        } else {
            const auto& keys = record_keys<R>();
            std::size_t i = 0;
            for_each_field<R>([&](const auto& f) {
                out += keys[i++];
                append_json(out, r.*(f.member));
            });
            out += '}';
        }
    }

private:
    // Present keys are checked in ascending byte order; a missing field is
    // reported only once every present value has the right type.
    static Detail read_object(const Json& v, R& out) {
        // A key that matches no field is ignored. With fields b and a both of the wrong type, a is
        // the one reported, whatever the declaration order.
        for (auto it = v.begin(); it != v.end(); ++it) {
            Detail d;
            for_each_field<R>([&](const auto& f) {
                if (d || f.name != it.key()) return;
                using M = typename std::decay_t<decltype(f)>::type;
                d = Kind<M>::read(it.value(), out.*(f.member));
            });
            if (d) return d;
        }
        Detail missing;
        all_fields<R>([&](const auto& f) {
            using M = typename std::decay_t<decltype(f)>::type;
            // An absent optional field is accepted but not reset, unlike an explicit null, so it
            // keeps what out already held. The vector and optional kinds therefore pass in a
            // freshly made value. Among missing required fields, the first in declaration order is
            // reported.
            if (is_optional<M>::value || v.contains(f.name)) return true;
            missing = fmt::format("missing field `{}`", f.name);
            return false;
        });
        return missing;
    }

    // Each field needs its element here, optional ones too, where null stands for empty. With
    // three fields and two elements, both elements are read first, so a wrong type in either is
    // reported before the invalid length 2.
    static Detail read_array(const Json& v, R& out) {
        const std::size_t given = v.size();
        std::size_t index = 0;
        Detail d;
        all_fields<R>([&](const auto& f) {
            // Checked before v[index++], because indexing a const array past its end is undefined.
            if (index >= given) {
                d = fmt::format("invalid length {}, expected struct {} with {} elements", given, record_name<R>(),
                                field_count<R>());
                return false;
            }
            using M = typename std::decay_t<decltype(f)>::type;
            d = Kind<M>::read(v[index++], out.*(f.member));
            return !d;
        });
        if (d) return d;
        // Surplus elements are reported only after all fields were read without failure: four
        // elements for three fields give invalid length 4.
        if (given > field_count<R>()) return fmt::format("invalid length {}, expected fewer elements in array", given);
        return std::nullopt;
    }
};

// A result already written as JSON text: it goes out as it is.
struct JsonText {
    // Must hold one complete JSON value, since it is copied into the output without being parsed
    // or escaped.
    std::string text;
};
// Has append alone, so it works with append_json but not with to_json or from_json.
template <>
struct Kind<JsonText> {
    static void append(std::string& out, const JsonText& v) { out += v.text; }
};

// A result written as JSON by its kind.
template <class T>
OrderedJson to_json(const T& value) {
    return Kind<T>::write(value);
}

// A result's JSON text appended to out: the same bytes as
// write_json(to_json(value)), written straight from the value. Kinds without
// an append of their own go through the tree.
template <class T>
void append_json(std::string& out, const T& value) {
    // Decided at compile time. Of the kinds above, Json and OrderedJson have no append and take
    // the second branch; a new kind needs only write to be usable here.
    if constexpr (requires { Kind<T>::append(out, value); }) Kind<T>::append(out, value);
    else out += write_json(Kind<T>::write(value));
}

// A record read from a JSON value (object or array form).
template <class T>
Detail from_json(const Json& v, T& out) {
    return Kind<T>::read(v, out);
}

}  // namespace corvello
