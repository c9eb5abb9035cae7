#pragma once

#include <string_view>

namespace veyra {

// Matches a whole label against a glob pattern, case-sensitively: "*" any
// run of characters ("/" included), "?" one character, "[...]" one character
// of a class (ranges allowed, "!" first negates), "\" escapes the next
// character. A malformed class matches its "[" literally.
bool glob_match(std::string_view pattern, std::string_view text);

} // namespace veyra
