#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// The entries of a "text/uri-list" drag payload: one URI a line, lines ended
// by CR LF (a bare LF is accepted), "#" lines are comments.
std::vector<std::string> parse_uri_list(std::string_view text);

// A dragged URI as a path: a leading "file://" removed and percent-escapes
// decoded. Escapes that are not two hex digits stay as they are.
std::string drag_uri_to_path(std::string_view uri);

} // namespace veyra
