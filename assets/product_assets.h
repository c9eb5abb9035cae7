#pragma once

#include "assets/core/asset_table.h"
#include "shell/core/context.h"

namespace quendal {

// The frontend files built into the product: one entry, "/index.html", an
// empty placeholder page. The main window never shows it on its own; it
// answers every address under "veyra://localhost".
veyra::AssetTable make_asset_table();

// The DefaultWindowIcon: 32 × 32 pixels, 8-bit RGBA without premultiplied
// alpha, rows top to bottom, referenced in static storage without copying.
// Two interlocking rings, yellow and cyan, on a transparent ground.
veyra::RgbaImage default_window_icon();

} // namespace quendal
