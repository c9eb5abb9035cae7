#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veyra {

// A parsed media type: type "/" subtype, then ";" parameters (name=value,
// the value a token or a quoted string). Type, subtype and parameter names
// are lower-cased.
struct MediaType {
    std::string type;
    std::string subtype;
    std::vector<std::pair<std::string, std::string>> parameters;

    std::string essence() const { return type + "/" + subtype; }
    // True for exactly type/subtype with no parameters.
    bool is(std::string_view essence_text) const {
        return parameters.empty() && essence_text.size() == type.size() + 1 + subtype.size() &&
               essence_text.starts_with(type) && essence_text[type.size()] == '/' &&
               essence_text.ends_with(subtype);
    }
};

std::optional<MediaType> parse_media_type(std::string_view text);

} // namespace veyra
