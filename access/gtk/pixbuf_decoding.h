#pragma once

#include "access/core/image.h"

#include <memory>

namespace veyra {

// Decodes image files with gdk-pixbuf's loaders (PNG, JPEG, ICO and whatever
// else is installed) into RGBA images. A failure carries the loader's own
// message, or none when the loader took the bytes but made no image.
std::shared_ptr<ImageDecoder> make_pixbuf_decoder();

} // namespace veyra
