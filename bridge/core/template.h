#pragma once

#include "shell/core/result.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veyra {

// The values for one rendering of a script template, in the order in which
// they are filled in. Two kinds of placeholder exist:
// - `__TEMPLATE_<name>__` takes a JSON value and becomes the script
//   expression JSON.parse('<the value's JSON text>');
// - `__RAW_<name>__` takes a text that replaces it verbatim.
class TemplateValues {
public:
    TemplateValues& value(std::string_view name, nlohmann::json value);
    TemplateValues& raw(std::string_view name, std::string text);

    struct Fill {
        std::string placeholder;
        std::variant<nlohmann::json, std::string> replacement;
    };
    const std::vector<Fill>& fills() const { return m_fills; }

private:
    std::vector<Fill> m_fills;
};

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

// Replaces every occurrence of each placeholder in turn, in the order of the
// values. Text inserted for one placeholder is not searched again for the
// same placeholder, but later placeholders are found in it. A value whose
// placeholder does not occur changes nothing.
Result<std::string> render_template(std::string_view text, const TemplateValues& values);

} // namespace veyra
