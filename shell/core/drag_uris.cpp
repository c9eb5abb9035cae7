#include "shell/core/drag_uris.h"

#include "shell/core/text_decoding.h"

namespace veyra {

std::vector<std::string> parse_uri_list(std::string_view text) {
    std::vector<std::string> uris;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        uris.emplace_back(line);
    }
    return uris;
}

std::string drag_uri_to_path(std::string_view uri) {
    constexpr std::string_view file_prefix = "file://";
    if (uri.substr(0, file_prefix.size()) == file_prefix)
        uri.remove_prefix(file_prefix.size());
    return percent_decode(uri);
}

} // namespace veyra
