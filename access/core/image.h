#pragma once

#include "shell/core/call.h"
#include "shell/core/registry.h"

#include <cstdint>

namespace veyra {

// An image: RGBA pixels, 8 bits a channel, rows top to bottom without
// padding. Images are kept in the resource table and drawn as menu icons.
struct Image : Resource {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes rgba;
};

} // namespace veyra
