#include "access/gtk/pixbuf_decoding.h"

#include "shell/core/glib_ptr.h"

#include <string>

namespace veyra {

Result<GObjectPtr<GdkPixbuf>> decode_pixbuf(const std::uint8_t* data, std::size_t size) {
    auto loader = adopt_gobject(gdk_pixbuf_loader_new());
    GErrorSlot write_error, close_error;
    bool written = gdk_pixbuf_loader_write(loader.get(), data, size, write_error.out());
    // The loader is closed in any case; after a failed write its own error
    // is of no interest.
    bool closed = gdk_pixbuf_loader_close(loader.get(), written ? close_error.out() : nullptr);
    if (!written)
        return Error{std::string(write_error.message())};
    if (!closed)
        return Error{std::string(close_error.message())};
    GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!decoded)
        return Error{""};
    return retain_gobject(decoded);
}

Result<std::shared_ptr<Image>> image_from_pixbuf(GdkPixbuf* decoded) {
    if (gdk_pixbuf_get_colorspace(decoded) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(decoded) != 8)
        return Error{"the image has a pixel format that cannot be read"};
    auto with_alpha = adopt_gobject(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
    if (!with_alpha || gdk_pixbuf_get_n_channels(with_alpha.get()) != 4)
        return Error{"the image has a pixel format that cannot be read"};
    GdkPixbuf* pixbuf = with_alpha.get();
    auto image = std::make_shared<Image>();
    image->width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf));
    image->height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf));
    auto row_bytes = static_cast<std::size_t>(image->width) * 4;
    auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    image->rgba.reserve(row_bytes * image->height);
    for (std::uint32_t row = 0; row < image->height; ++row)
        image->rgba.insert(image->rgba.end(), pixels + row * stride,
                           pixels + row * stride + row_bytes);
    return image;
}

} // namespace veyra
