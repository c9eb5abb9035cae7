#pragma once

// The product's icon design, shared by the build-time tools: two interlocking
// rings, a yellow one on the left and a cyan one on the right, on a
// transparent ground. The built-in window icon and the installed application
// icons are all drawn from here.

#include <cstdint>
#include <string>
#include <vector>

namespace quendal::icon_design {

// The design's raster drawn at `size` × `size` pixels: 8-bit RGBA, not
// premultiplied, rows top to bottom. Only integer arithmetic is used, so every
// build draws the same pixels.
std::vector<std::uint8_t> draw_rings(int size);

// The same design as an SVG document (viewBox 0 0 32 32).
std::string rings_svg();

} // namespace quendal::icon_design
