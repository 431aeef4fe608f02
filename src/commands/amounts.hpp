#pragma once
// Amounts a document computes itself (quantity times price, shares, sums) can
// overflow to infinity or turn NaN; such a document is refused before any
// row of it is written.
#include <cmath>
#include <initializer_list>

namespace corvello::commands {

inline constexpr const char* kAmountOutOfRange = "Amount out of range";

// Quantities compare with this slack, so 0.1 + 0.2 of a line of 0.3 can be
// returned; a returned quantity must be above it.
inline constexpr double kQuantitySlack = 1e-9;

inline bool all_finite(std::initializer_list<double> amounts) {
    for (double a : amounts)
        if (!std::isfinite(a)) return false;
    return true;
}

}  // namespace corvello::commands
