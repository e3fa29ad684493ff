// The one error convention: an operation that can fail returns its value or
// the reason, in words a user can read. Nothing here knows Qt, so the
// console tools use it too. A caller that must tell failures apart (to
// choose an exit status, a translated text) gets a failure of its own type
// in place of the words: Result<T, SomeFailure>.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

// The reason an operation failed.
struct Failure {
    std::string reason;
};

inline Failure Fail(std::string reason) { return Failure{std::move(reason)}; }

// A failure of a caller's own type.
template <typename E> struct FailureOf { E error; };

template <typename E> FailureOf<E> FailWith(E error) {
    return FailureOf<E>{std::move(error)};
}

template <typename T, typename E = std::string> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) requires std::is_same_v<E, std::string>
        : state_(std::in_place_index<1>, std::move(failure.reason)) {}
    Result(FailureOf<E> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Empty when the operation succeeded.
    const E& error() const {
        static const E none{};
        return ok() ? none : std::get<1>(state_);
    }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, E> state_;
};

template <typename E> class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(Failure failure) requires std::is_same_v<E, std::string>
        : failed_(true), error_(std::move(failure.reason)) {}
    Result(FailureOf<E> failure) : failed_(true), error_(std::move(failure.error)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // Empty when the operation succeeded.
    const E& error() const { return error_; }

private:
    bool failed_ = false;
    E error_{};
};

using Status = Result<void>;
