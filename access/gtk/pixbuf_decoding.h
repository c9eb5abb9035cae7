#pragma once

#include "access/core/image.h"
#include "shell/core/result.h"
#include "shell/gtk/gobject_ptr.h"

#include <cstddef>
#include <cstdint>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <memory>

namespace veyra {

// Decodes encoded image bytes with gdk-pixbuf's loaders (PNG, JPEG, ICO and
// whatever else is installed). The error carries the loader's own message,
// or is empty when the loader took the bytes but made no image; callers put
// their own words in front of it.
Result<GObjectPtr<GdkPixbuf>> decode_pixbuf(const std::uint8_t* data, std::size_t size);

// The pixels of a decoded picture as an image; an error for a pixel format
// that is not 8-bit RGB, with or without alpha.
Result<std::shared_ptr<Image>> image_from_pixbuf(GdkPixbuf* decoded);

} // namespace veyra
