#pragma once
// Records declare their fields once, in declaration order:
//   struct CreateUser { std::string username; ... };
//   FIELDS(CreateUser, username, password, full_name, role)
// Reading from and writing to JSON, and reading a row by column position,
// all walk this one list.
//
// A field that counts goods rather than money is written QUANTITY(name) in
// the list; its Field says so (`quantity`), and sent numbers are bounded by
// that (commands/amounts.hpp):
//   FIELDS(SaleItem, product_id, QUANTITY(quantity), unit_price)
#include <string_view>
#include <tuple>
#include <type_traits>

namespace corvello {

template <class T, class M>
struct Field {
    std::string_view name;
    M T::*member;
    bool quantity = false;  // counts goods, not money
    using type = M;
};

template <class T>
concept Record = requires(const T* p) {
    corvello_fields(p);
    corvello_record_name(p);
};

template <Record T>
constexpr auto fields_of() { return corvello_fields(static_cast<const T*>(nullptr)); }

template <Record T>
constexpr std::string_view record_name() { return corvello_record_name(static_cast<const T*>(nullptr)); }

template <Record T>
constexpr std::size_t field_count() { return std::tuple_size_v<decltype(fields_of<T>())>; }

template <Record T, class F>
constexpr void for_each_field(F&& f) {
    std::apply([&](auto&&... field) { (f(field), ...); }, fields_of<T>());
}

// Like for_each_field, but stops as soon as f returns false.
template <Record T, class F>
constexpr bool all_fields(F&& f) {
    return std::apply([&](auto&&... field) { return (f(field) && ...); }, fields_of<T>());
}

}  // namespace corvello

// QUANTITY is no macro: it stays a marker until CORVELLO_FIELD_ sees it. The
// marker is told apart by pasting: CORVELLO_QPROBE_QUANTITY(x) is a macro
// that puts a `true` in second place, a plain name pastes to an unknown word.
#define CORVELLO_SECOND_(a, b, ...) b
#define CORVELLO_SECOND(...) CORVELLO_SECOND_(__VA_ARGS__)
#define CORVELLO_QPROBE_QUANTITY(x) ~, true
#define CORVELLO_IS_QUANTITY_(m) CORVELLO_SECOND(CORVELLO_QPROBE_##m, false, ~)
#define CORVELLO_UNMARK_QUANTITY(x) x
#define CORVELLO_IF_(c) CORVELLO_IF_##c
#define CORVELLO_IF_true(yes, no) yes
#define CORVELLO_IF_false(yes, no) no
#define CORVELLO_IF(c) CORVELLO_IF_(c)
#define CORVELLO_PLAIN_FIELD_(T, m, quantity) ::corvello::Field<T, decltype(T::m)>{#m, &T::m, quantity}
#define CORVELLO_QUANTITY_FIELD_(T, m) CORVELLO_PLAIN_FIELD_(T, m, true)
#define CORVELLO_FIELD_(T, m)                                                                   \
    CORVELLO_IF(CORVELLO_IS_QUANTITY_(m))(CORVELLO_QUANTITY_FIELD_(T, CORVELLO_UNMARK_##m), \
                                          CORVELLO_PLAIN_FIELD_(T, m, false))

#define CORVELLO_PARENS ()
#define CORVELLO_EXPAND(...) CORVELLO_EXPAND4(CORVELLO_EXPAND4(CORVELLO_EXPAND4(CORVELLO_EXPAND4(__VA_ARGS__))))
#define CORVELLO_EXPAND4(...) CORVELLO_EXPAND3(CORVELLO_EXPAND3(CORVELLO_EXPAND3(CORVELLO_EXPAND3(__VA_ARGS__))))
#define CORVELLO_EXPAND3(...) CORVELLO_EXPAND2(CORVELLO_EXPAND2(CORVELLO_EXPAND2(CORVELLO_EXPAND2(__VA_ARGS__))))
#define CORVELLO_EXPAND2(...) CORVELLO_EXPAND1(CORVELLO_EXPAND1(CORVELLO_EXPAND1(CORVELLO_EXPAND1(__VA_ARGS__))))
#define CORVELLO_EXPAND1(...) __VA_ARGS__
#define CORVELLO_FOR_EACH(T, ...) __VA_OPT__(CORVELLO_EXPAND(CORVELLO_FOR_EACH_HELPER(T, __VA_ARGS__)))
#define CORVELLO_FOR_EACH_HELPER(T, a1, ...) \
    CORVELLO_FIELD_(T, a1) __VA_OPT__(, CORVELLO_FOR_EACH_AGAIN CORVELLO_PARENS(T, __VA_ARGS__))
#define CORVELLO_FOR_EACH_AGAIN() CORVELLO_FOR_EACH_HELPER

// Use in the namespace of the record.
#define FIELDS(T, ...)                                                                      \
    [[maybe_unused]] inline constexpr std::string_view corvello_record_name(const T*) {     \
        return #T;                                                                          \
    }                                                                                       \
    [[maybe_unused]] inline constexpr auto corvello_fields(const T*) {                      \
        return std::make_tuple(CORVELLO_FOR_EACH(T, __VA_ARGS__));                          \
    }
