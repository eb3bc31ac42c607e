#pragma once
// The one way a fallible function of any folder answers: a value, or an error. The error is
// a plain struct of facts (a kind, a path, an errno, a line number), never a sentence: the
// caller that shows it turns the fields into words, so nobody has to parse a message to
// know what happened.
#include <utility>
#include <variant>

namespace text {

// The value of a function that only succeeds or fails.
struct Nothing {
    bool operator==(const Nothing&) const = default;
};

template <class T, class E>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only where ok().
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The error; only where !ok().
    E& error() { return std::get<1>(v_); }
    const E& error() const { return std::get<1>(v_); }

private:
    std::variant<T, E> v_;
};

// A function that only succeeds (`return text::Nothing{};`) or fails with an E.
template <class E>
using Status = Result<Nothing, E>;

}  // namespace text
