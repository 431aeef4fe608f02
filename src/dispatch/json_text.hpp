#pragma once
// The exact JSON text of results: numbers in shortest round-trip form
// ("12.0", "1e16", "1e-7"), strings escaped, object keys in stored order.
#include <nlohmann/json.hpp>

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

// How a failure detail names a value that came ("integer `5`", "map").
std::string describe_value(const Json& value);

}  // namespace corvello
