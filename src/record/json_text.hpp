#pragma once
// The exact JSON text of results: numbers in shortest round-trip form
// ("12.0", "1e16", "1e-7"), strings escaped, object keys in stored order.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <string_view>

namespace corvello {

using Json = nlohmann::json;                // generic tree: keys in ascending byte order
using OrderedJson = nlohmann::ordered_json;  // records: keys in declaration order

std::string format_number(double value);
void append_number(std::string& out, double value);
void append_json_string(std::string& out, std::string_view text);
std::string json_string(std::string_view text);
std::string write_json(const OrderedJson& value);

// Called before each element of a list: a long answer is copied as it grows,
// and growing fourfold instead of twofold copies (and faults in) a third as much.
// A short answer (a document's few lines) starts at 8 KB, not a long list's 64.
inline void make_room(std::string& out) {
    if (out.capacity() - out.size() < 4096)
        out.reserve(std::max<std::size_t>(out.capacity() * 4, out.capacity() < 8192 ? 8192 : 1 << 16));
}

// How a failure detail names a value that came ("integer `5`", "map").
std::string describe_value(const Json& value);

}  // namespace corvello
