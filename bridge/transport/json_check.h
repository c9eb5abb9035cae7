#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veyra {

// What `parse_json` would say of a text, found without building its
// document: nothing when it parses, else the same failure text. A valid text
// is decided in one pass whose memory does not grow with the text (a bit per
// level of nesting, within `max_json_depth`); an invalid one is read again
// the way the JSON library reads it, for its wording. A request
// that no command will read is checked this way, so a page cannot make the
// program hold more than the body it sent.
std::optional<std::string> json_failure(std::string_view text);

} // namespace veyra
