#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace veyra {

// Header fields in the order they are sent (or arrived); names compare
// case-insensitively.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The answer to one request on a custom URI scheme, before it becomes a web
// engine response.
struct SchemeAnswer {
    int status = 200;
    HeaderList headers;
    std::vector<std::uint8_t> body;
};

} // namespace veyra
