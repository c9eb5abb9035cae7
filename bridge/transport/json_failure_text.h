#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veyra {

// The failure text the JSON library gives for a text it refuses, found by
// reading the text the way the library reads it: the same tokens, the same
// line and column, the same characters last read. The library itself keeps
// every character since the last string or number it read, so a long run of
// brackets costs it three times its length; this reading keeps one bit a
// level of nesting. Nothing when the text parses. For a text whose nesting
// stays within `max_json_depth` (deeper ones are refused before).
std::optional<std::string> library_failure_text(std::string_view text);

} // namespace veyra
