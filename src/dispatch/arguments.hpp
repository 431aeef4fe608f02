#pragma once
// Reading a call's JSON text, as both bridges receive it. Everything after
// this point copies, walks and frees the value recursively, so nesting is
// capped here, before the value is built past the cap.
#include "record/json_text.hpp"

#include <cstddef>
#include <string_view>

namespace corvello {

// How deep arguments may nest: {"items":[{...}]} is 3 deep, a scalar 0.
inline constexpr std::size_t kMaxArgumentDepth = 64;
inline constexpr const char* kTooDeep = "Arguments are nested too deeply";

struct ParsedJson {
    enum class Fault { none, not_json, too_deep };
    Json value;  // discarded unless fault is none
    Fault fault = Fault::none;
    bool ok() const { return fault == Fault::none; }
};

// The value of `text`, refused as too deep as soon as an array or object
// opens below `max_depth`. Never throws for bad input.
ParsedJson parse_json_bounded(std::string_view text, std::size_t max_depth = kMaxArgumentDepth);

}  // namespace corvello
