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

GObjectPtr<GdkPixbuf> pixbuf_from_rgba(const std::uint8_t* rgba, std::size_t size, int width,
                                       int height) {
    GBytesPtr data(g_bytes_new(rgba, size));
    return adopt_gobject(gdk_pixbuf_new_from_bytes(data.get(), GDK_COLORSPACE_RGB, TRUE, 8, width,
                                                   height, width * 4));
}

} // namespace veyra
