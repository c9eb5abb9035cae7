#pragma once

#include "shell/core/call.h"
#include "shell/core/scheme_answer.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace veyra {

// The largest request a page may send, as a scheme request's body or as a
// posted message: sixteen times the largest payload the bridge is measured
// with, and low enough that no page can make the program hold gigabytes for
// one call. A larger request is refused with `request_too_large_failure`,
// before its body is read in full.
inline constexpr std::size_t max_request_bytes = std::size_t{256} << 20;

// The failure text for a request above `max_request_bytes`.
std::string request_too_large_failure();

// The first header of that name (compared case-insensitively).
const std::string* find_header(const HeaderList& headers, std::string_view name);

} // namespace veyra
