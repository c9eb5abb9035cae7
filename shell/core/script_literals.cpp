#include "shell/core/script_literals.h"

namespace veyra {

Result<std::string> template_json(const nlohmann::json& value) {
    // The strict handler reports invalid UTF-8 instead of writing it; the
    // writer's escapes are the ones the page scripts expect (lower-case
    // \u00xx, nothing escaped above 0x1f).
    try {
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& failure) {
        return Error{failure.what()};
    }
}

std::string escape_for_single_quotes(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '\'')
            escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

std::string json_parse_expression(std::string_view json) {
    return "JSON.parse('" + escape_for_single_quotes(json) + "')";
}

} // namespace veyra
