#pragma once

#include <string_view>

namespace veyra {

// A label names a window or a web view: alphanumeric characters and
// "-", "/", ":" and "_" only.
bool is_valid_label(std::string_view label);

inline constexpr std::string_view invalid_label_message =
    "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.";

} // namespace veyra
