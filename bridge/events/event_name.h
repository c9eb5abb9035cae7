#pragma once

#include <string>
#include <string_view>

namespace veyra {

// Why a command refuses an event-name argument that is a string but not a
// valid name.
inline constexpr std::string_view invalid_event_name_reason =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// Whether every character is a letter or number (in the Unicode sense, not
// only ASCII) or one of "-", "/", ":" and "_". The empty name is valid. The
// emit script writes names between single quotes unescaped, which this set
// of characters keeps safe.
bool is_valid_event_name(std::string_view name);

// The error of a native emit with an invalid name.
std::string invalid_event_name_error(std::string_view name);

} // namespace veyra
