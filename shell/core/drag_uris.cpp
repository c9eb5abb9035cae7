/*
 * Turns a dragged "text/uri-list" payload into its URI strings, and each "file:" URI into a local
 * path. parse_uri_list only splits and filters lines. drag_uri_to_path checks the scheme and host
 * first and only then hands the rest to percent_decode.
 */
#include "shell/core/drag_uris.h"

#include "shell/core/text_decoding.h"

namespace veyra {
namespace {

// Folds only ASCII letters, so the scheme and "localhost" compare the same under any locale; all
// other bytes must match exactly.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

std::vector<std::string> parse_uri_list(std::string_view text) {
    std::vector<std::string> uris;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        // With no LF left, the remainder is the last line; a trailing LF leaves text empty, so no
        // empty entry is added after it.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        uris.emplace_back(line);
    }
    return uris;
}

std::optional<std::string> drag_uri_to_path(std::string_view uri) {
    constexpr std::string_view scheme = "file:";
    if (uri.size() < scheme.size() ||
        !equal_ignoring_ascii_case(uri.substr(0, scheme.size()), scheme))
        return std::nullopt;
    uri.remove_prefix(scheme.size());
    if (uri.substr(0, 2) == "//") {
        uri.remove_prefix(2);
        auto host_end = uri.find('/');
        if (host_end == std::string_view::npos)
            return std::nullopt;
        auto host = uri.substr(0, host_end);
        if (!host.empty() && !equal_ignoring_ascii_case(host, "localhost"))
            return std::nullopt;
        uri.remove_prefix(host_end);
    }
    if (uri.empty() || uri.front() != '/')
        return std::nullopt;
    std::string path = percent_decode(uri);
    // A "%00" escape decodes to a NUL byte, which no path can hold.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

} // namespace veyra
