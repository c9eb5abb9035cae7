#pragma once

#include <string>
#include <string_view>

namespace veyra {

// The origin text of a web view's start address, fixed when the web view is
// prepared and sent as "Access-Control-Allow-Origin" with every local answer.
struct WindowOrigin {
    std::string text;

    bool operator==(const WindowOrigin&) const = default;
};

// "null" for a data: address or one without a host; otherwise the scheme,
// "://", the host and, when the address names a port other than its scheme's
// default, ":" and the port ("https://lumo.quendal.de").
WindowOrigin window_origin(std::string_view start_address);

} // namespace veyra
