#pragma once

#include <string>
#include <string_view>

namespace veyra {

// Decodes "%XX" escapes into bytes; a "%" not followed by two hex digits
// stays as it is.
std::string percent_decode(std::string_view text);

// The text as valid UTF-8: every invalid sequence becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Whether a header value is visible ASCII (space to "~") and tabs only.
bool is_visible_ascii(std::string_view value);

} // namespace veyra
