#include "shell/gtk/pixbuf.h"

#include <limits>

namespace veyra {

GObjectPtr<GdkPixbuf> pixbuf_from_rgba(const std::uint8_t* rgba, std::size_t size,
                                       std::uint32_t width, std::uint32_t height) {
    // gdk-pixbuf sizes are ints, and its row stride is width × 4.
    constexpr std::uint32_t widest = std::numeric_limits<int>::max() / 4;
    constexpr std::uint32_t highest = std::numeric_limits<int>::max();
    if (!rgba || width == 0 || height == 0 || width > widest || height > highest ||
        size != std::uint64_t(width) * height * 4)
        return nullptr;
    GBytesPtr data(g_bytes_new(rgba, size));
    return adopt_gobject(
        gdk_pixbuf_new_from_bytes(data.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width),
                                  static_cast<int>(height), static_cast<int>(width * 4)));
}

GObjectPtr<GdkPixbuf> pixbuf_from_rgba(const RgbaImage& image) {
    // A size too large for a picture wraps here, and is refused above by its
    // width and height.
    auto size = static_cast<std::size_t>(std::uint64_t(image.width) * image.height * 4);
    return pixbuf_from_rgba(image.pixels, size, image.width, image.height);
}

GObjectPtr<GdkPixbuf> fitted_to_square(GObjectPtr<GdkPixbuf> pixbuf, int side) {
    if (!pixbuf ||
        (gdk_pixbuf_get_width(pixbuf.get()) <= side && gdk_pixbuf_get_height(pixbuf.get()) <= side))
        return pixbuf;
    return adopt_gobject(gdk_pixbuf_scale_simple(pixbuf.get(), side, side, GDK_INTERP_BILINEAR));
}

} // namespace veyra
