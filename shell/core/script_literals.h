#pragma once

#include "shell/core/result.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace veyra {

// The JSON text of a value, strings written with the short escapes for the
// quote, the backslash, \b \f \n \r \t and \u00xx (lower-case hex) for the
// other control characters; every other character unchanged. Fails for text
// that is not valid UTF-8.
Result<std::string> template_json(const nlohmann::json& value);

// Puts a backslash before every backslash and every single quote, so the
// text can stand between single quotes in a script.
std::string escape_for_single_quotes(std::string_view text);

// JSON.parse('<json escaped for single quotes>').
std::string json_parse_expression(std::string_view json);

} // namespace veyra
