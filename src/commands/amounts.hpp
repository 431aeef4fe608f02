#pragma once
// Numbers beyond what a shop can hold are refused before any row is
// written: an amount, total, tax or rate a caller sends above 1e12 (one lakh
// crore rupees), a quantity above 1e9, and anything not finite. Amounts a
// document computes itself (quantity times price, shares, sums) can still
// overflow to infinity or turn NaN, and are checked with all_finite.
#include "record/fields.hpp"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <vector>

namespace corvello::commands {

inline constexpr const char* kAmountOutOfRange = "Amount out of range";
inline constexpr double kMaxAmount = 1e12;
inline constexpr double kMaxQuantity = 1e9;

// Quantities compare with this slack, so 0.1 + 0.2 of a line of 0.3 can be
// returned; a returned quantity must be above it.
inline constexpr double kQuantitySlack = 1e-9;

inline bool all_finite(std::initializer_list<double> amounts) {
    for (double a : amounts)
        if (!std::isfinite(a)) return false;
    return true;
}

inline bool within(double value, double limit) { return std::isfinite(value) && std::fabs(value) <= limit; }

template <Record R>
bool amounts_in_range(const R& record);

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

template <class T>
bool sent_in_range(const T& value, double limit) {
    if constexpr (std::is_floating_point_v<T>) {
        return within(value, limit);
    } else if constexpr (Record<T>) {
        return amounts_in_range(value);
    } else if constexpr (requires { value.has_value(); }) {
        return !value || sent_in_range(*value, limit);
    } else if constexpr (is_vector<T>::value) {
        for (const auto& v : value)
            if (!sent_in_range(v, limit)) return false;
        return true;
    } else {
        return true;
    }
}

// Every number in a record a caller sent, nested records and lists included;
// a field its FIELDS list marks QUANTITY is bounded as a quantity.
template <Record R>
bool amounts_in_range(const R& record) {
    return all_fields<R>([&](const auto& f) {
        return sent_in_range(record.*(f.member), f.quantity ? kMaxQuantity : kMaxAmount);
    });
}

// Every record of a list a caller sent.
template <Record R>
bool amounts_in_range(const std::vector<R>& records) {
    for (const auto& r : records)
        if (!amounts_in_range(r)) return false;
    return true;
}

}  // namespace corvello::commands
