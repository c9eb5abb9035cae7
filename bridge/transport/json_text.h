#pragma once

#include "shell/core/result.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace veyra {

// The deepest nesting of arrays and objects a page may send. Deeper values
// are refused: writing or copying them recurses once a level, and a page must
// not be able to exhaust a thread's stack.
inline constexpr std::size_t max_json_depth = 4096;

// Whether the nesting of arrays and objects stays within the limit.
bool json_nesting_within_limit(std::string_view text);

// The failure text for a value nested too deeply.
std::string json_nesting_failure();

// Parses one JSON value; on failure, the parser's message. A value that does
// not parse is found without building any of it.
Result<nlohmann::json> parse_json(std::string_view text);

} // namespace veyra
