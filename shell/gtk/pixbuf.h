#pragma once

#include "shell/core/context.h"
#include "shell/gtk/gobject_ptr.h"

#include <cstddef>
#include <cstdint>
#include <gdk-pixbuf/gdk-pixbuf.h>

namespace veyra {

// A picture of raw RGBA pixels, 8 bits a channel, rows of width × 4 bytes
// without padding; the bytes are copied. Null when the size is empty, when
// `size` is not width × height × 4 or when gdk-pixbuf refuses the size.
GObjectPtr<GdkPixbuf> pixbuf_from_rgba(const std::uint8_t* rgba, std::size_t size,
                                       std::uint32_t width, std::uint32_t height);

// The picture of a compiled-in image; null when it has no pixels.
GObjectPtr<GdkPixbuf> pixbuf_from_rgba(const RgbaImage& image);

// The picture itself when it fits in a square of `side` pixels, else the
// picture scaled to that square.
GObjectPtr<GdkPixbuf> fitted_to_square(GObjectPtr<GdkPixbuf> pixbuf, int side);

} // namespace veyra
