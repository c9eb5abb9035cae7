#pragma once

#include "shell/core/window_definition.h"

#include <gdk/gdk.h>

namespace veyra {

// The toolkit's colour for an 8-bit RGBA colour: channels from 0 to 1.
inline GdkRGBA gdk_color_of(const RgbaColor& color) {
    return {color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0};
}

} // namespace veyra
