#include "bridge/transport/json_text.h"

#include "bridge/transport/json_check.h"

namespace veyra {
// Scans bracket nesting outside strings; linear and allocation-free.
bool json_nesting_within_limit(std::string_view text) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_json_depth)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

std::string json_nesting_failure() {
    return "JSON nested deeper than " + std::to_string(max_json_depth) + " levels";
}

Result<nlohmann::json> parse_json(std::string_view text) {
    // A text that does not parse fails before any of its document is built:
    // the library would build all of it up to the failure first.
    if (auto failure = json_failure(text))
        return Error{std::move(*failure)};
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& failure) {
        return Error{failure.what()};
    }
}

} // namespace veyra
