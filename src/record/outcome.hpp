#pragma once
// A command's answer: its value, or the one failure text the page receives.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace corvello {

// A refusal may carry its reason as a value beside its text (a kept bill
// changed, charged, deleted...), so the page never matches texts to find it.
struct Failure {
    std::string text;
    std::optional<std::string> reason;
    std::optional<std::string> invoice_number;  // with the reason "charged"
};

inline Failure fail(std::string text) { return Failure{std::move(text), std::nullopt, std::nullopt}; }
inline Failure fail_because(std::string reason, std::string text,
                            std::optional<std::string> invoice_number = std::nullopt) {
    return Failure{std::move(text), std::move(reason), std::move(invoice_number)};
}

template <class T>
class Outcome {
public:
    Outcome(T value) : v_(std::move(value)) {}
    Outcome(Failure f) : v_(std::move(f)) {}
    template <class U>
        requires std::is_constructible_v<T, U&&> && (!std::is_same_v<std::decay_t<U>, Failure>) &&
                 (!std::is_same_v<std::decay_t<U>, T>)
    Outcome(U&& value) : v_(T(std::forward<U>(value))) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T* operator->() const { return &value(); }
    const std::string& error() const { return std::get<1>(v_).text; }
    const Failure& failure() const { return std::get<1>(v_); }

private:
    std::variant<T, Failure> v_;
};

template <>
class Outcome<void> {
public:
    Outcome() = default;
    Outcome(Failure f) : ok_(false), failure_(std::move(f)) {}
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return failure_.text; }
    const Failure& failure() const { return failure_; }

private:
    bool ok_ = true;
    Failure failure_;
};

}  // namespace corvello
