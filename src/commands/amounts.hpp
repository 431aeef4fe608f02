#pragma once
// Amounts a document computes itself (quantity times price, shares, sums) can
// overflow to infinity or turn NaN; such a document is refused before any
// row of it is written.
#include <cmath>
#include <initializer_list>

namespace corvello::commands {

inline constexpr const char* kAmountOutOfRange = "Amount out of range";

inline bool all_finite(std::initializer_list<double> amounts) {
    for (double a : amounts)
        if (!std::isfinite(a)) return false;
    return true;
}

}  // namespace corvello::commands
