#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// The entries of a "text/uri-list" drag payload: one URI a line, lines ended
// by CR LF (a bare LF is accepted), "#" lines are comments.
std::vector<std::string> parse_uri_list(std::string_view text);

// A dragged "file:" URI as a path on this machine: "file://" with an empty
// or "localhost" host (or "file:" and a path alone) removed, and
// percent-escapes decoded; escapes that are not two hex digits stay as they
// are. Nothing for any other URI: one of another scheme or another host
// names no local file, and one whose path decodes to a NUL byte cannot be a
// path.
std::optional<std::string> drag_uri_to_path(std::string_view uri);

} // namespace veyra
