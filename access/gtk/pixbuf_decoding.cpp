/*
 * Turns encoded bytes or a file into an RGBA image with gdk-pixbuf. The byte decoder and the file
 * loader each produce a pixbuf. Both then share one conversion, which checks the pixel format,
 * ensures an alpha channel and copies the rows without their padding. The decoder keeps no state
 * between calls.
 */
#include "access/gtk/pixbuf_decoding.h"

#include "shell/core/glib_ptr.h"
#include "shell/gtk/gobject_ptr.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <string>

namespace veyra {
namespace {

// The pixels of a decoded picture as an image; an error for a pixel format
// that is not 8-bit RGB, with or without alpha.
Result<std::shared_ptr<Image>> image_from_pixbuf(GdkPixbuf* decoded) {
    if (gdk_pixbuf_get_colorspace(decoded) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(decoded) != 8)
        return Error{"the image has a pixel format that cannot be read"};
    // With FALSE no colour is made transparent: an RGB picture gains fully opaque alpha, and a
    // picture that already has alpha is copied with its alpha unchanged. Either way the copy has
    // four channels.
    auto with_alpha = adopt_gobject(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
    if (!with_alpha || gdk_pixbuf_get_n_channels(with_alpha.get()) != 4)
        return Error{"the image has a pixel format that cannot be read"};
    GdkPixbuf* pixbuf = with_alpha.get();
    auto image = std::make_shared<Image>();
    image->width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf));
    image->height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf));
    // Pixbuf rows may be padded. For a 3-pixel-wide image row_bytes is 12, while the stride may be
    // larger. Only the first row_bytes of each stride are copied, so the resulting buffer is
    // tightly packed at width times 4 bytes per row.
    auto row_bytes = static_cast<std::size_t>(image->width) * 4;
    auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    image->rgba.reserve(row_bytes * image->height);
    for (std::uint32_t row = 0; row < image->height; ++row)
        image->rgba.insert(image->rgba.end(), pixels + row * stride,
                           pixels + row * stride + row_bytes);
    return image;
}

class PixbufDecoder final : public ImageDecoder {
public:
    Result<std::shared_ptr<Image>> decode(const Bytes& encoded) override {
        // A fresh loader per call lets it pick the format from the bytes themselves.
        auto loader = adopt_gobject(gdk_pixbuf_loader_new());
        GErrorSlot write_error, close_error;
        bool written = gdk_pixbuf_loader_write(loader.get(), encoded.data(), encoded.size(),
                                               write_error.out());
        // The loader is closed in any case; after a failed write its own
        // error is of no interest.
        bool closed = gdk_pixbuf_loader_close(loader.get(), written ? close_error.out() : nullptr);
        if (!written)
            return Error{std::string(write_error.message())};
        if (!closed)
            return Error{std::string(close_error.message())};
        // This pixbuf belongs to the loader and is not adopted; its pixels are copied out before
        // the loader is released at the end of this call.
        GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
        if (!decoded)
            return Error{""};
        return image_from_pixbuf(decoded);
    }

    Result<std::shared_ptr<Image>> load(const std::string& path) override {
        GErrorSlot error;
        // Here the pixbuf is owned by this call and is released once image_from_pixbuf has copied
        // its pixels.
        auto decoded = adopt_gobject(gdk_pixbuf_new_from_file(path.c_str(), error.out()));
        if (!decoded)
            return Error{std::string(error.message())};
        return image_from_pixbuf(decoded.get());
    }
};

} // namespace

std::shared_ptr<ImageDecoder> make_pixbuf_decoder() {
    return std::make_shared<PixbufDecoder>();
}

} // namespace veyra
