#pragma once

// The data that the build makes from the files of this directory (see
// tools/): the compressed page and the icon's pixels.

#include <cstdint>
#include <span>

namespace quendal::generated {

// index.html as one brotli stream.
std::span<const std::uint8_t> index_html_brotli();

// The default window icon: 32 × 32 RGBA pixels, 4,096 bytes.
std::span<const std::uint8_t> window_icon_pixels();

} // namespace quendal::generated
