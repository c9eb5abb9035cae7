/*
 * Provides the oversize failure text and a case-insensitive, first-match header lookup.
 */
#include "bridge/transport/request.h"

#include <strings.h>

namespace veyra {

std::string request_too_large_failure() {
    return "request larger than " + std::to_string(max_request_bytes) + " bytes";
}

// The returned pointer points into the list. Lengths are compared first, so a header name that is
// only a prefix never matches.
const std::string* find_header(const HeaderList& headers, std::string_view name) {
    for (const auto& [header_name, value] : headers)
        if (header_name.size() == name.size() &&
            strncasecmp(header_name.data(), name.data(), name.size()) == 0)
            return &value;
    return nullptr;
}

} // namespace veyra
