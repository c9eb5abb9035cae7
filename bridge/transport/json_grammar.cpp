#include "bridge/transport/json_grammar.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace veyra {
namespace {

// The decimal order of the largest double (1.8e308), and a bound for orders
// read from exponents, far beyond it and far from overflowing.
constexpr std::int64_t largest_double_order = 308;
constexpr std::int64_t order_cap = std::int64_t{1} << 40;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool json_number_is_finite(std::string_view number) {
    std::size_t exponent_at = number.find_first_of("eE");
    // Without an exponent, fewer digits than the largest double's order.
    if (exponent_at == std::string_view::npos && number.size() <= largest_double_order)
        return true;
    std::string_view mantissa = number.substr(0, exponent_at);
    if (mantissa.starts_with('-'))
        mantissa.remove_prefix(1);
    std::string_view integer = mantissa.substr(0, mantissa.find('.'));
    std::string_view fraction =
        integer.size() < mantissa.size() ? mantissa.substr(integer.size() + 1) : "";

    // The order of the first significant digit: the integer part has no
    // leading zeros unless it is "0".
    std::int64_t order = 0;
    if (integer != "0") {
        order = static_cast<std::int64_t>(integer.size()) - 1;
    } else {
        std::size_t first = fraction.find_first_not_of('0');
        if (first == std::string_view::npos)
            return true; // zero
        order = -static_cast<std::int64_t>(first) - 1;
    }
    if (exponent_at != std::string_view::npos) {
        std::string_view exponent = number.substr(exponent_at + 1);
        bool negative = exponent.starts_with('-');
        if (!exponent.empty() && !is_digit(exponent.front()))
            exponent.remove_prefix(1);
        std::int64_t value = 0;
        for (char c : exponent)
            if (value < order_cap)
                value = value * 10 + (c - '0');
        order += negative ? -value : value;
    }
    if (order != largest_double_order)
        return order < largest_double_order;
    // Right at the largest double's order the conversion itself decides.
    double value = 0;
    return std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc();
}

} // namespace veyra
