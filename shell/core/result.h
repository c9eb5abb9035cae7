#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace veyra {

// An error that travels as a value: its text is what callers report.
struct Error {
    std::string message;
};

// A value or an error.
template <typename T> class [[nodiscard]] Result {
public:
    using value_type = T;

    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}
    // A result of another type whose value converts to this one.
    template <typename U>
    requires(!std::is_same_v<U, T> && std::is_constructible_v<T, U&&>) Result(Result<U> other)
        : m_state(other ? std::variant<T, Error>(T(std::move(*other)))
                        : std::variant<T, Error>(other.error())) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<T>(m_state); }
    const T& value() const { return std::get<T>(m_state); }
    T& operator*() { return value(); }
    T* operator->() { return &value(); }
    const Error& error() const { return std::get<Error>(m_state); }

private:
    std::variant<T, Error> m_state;
};

// Success or an error.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

using Status = Result<void>;

// Propagation: `VEYRA_ASSIGN_OR_RETURN(name, reader())` declares `name` as
// the value of the result, or returns its error from the enclosing function;
// `VEYRA_RETURN_IF_ERROR(status)` returns a failed status's error.
#define VEYRA_ASSIGN_OR_RETURN(name, expression)                                                   \
    auto name##_result = (expression);                                                             \
    if (!name##_result)                                                                            \
        return name##_result.error();                                                              \
    auto& name = *name##_result

#define VEYRA_RETURN_IF_ERROR(expression)                                                          \
    do {                                                                                           \
        if (auto veyra_status = (expression); !veyra_status)                                       \
            return veyra_status.error();                                                           \
    } while (false)

} // namespace veyra
