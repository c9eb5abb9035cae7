/*
 * Wraps build-generated static data as the product's one-entry asset table and default window
 * icon.
 */
#include "assets/product_assets.h"

#include "assets/generated.h"

namespace quendal {

veyra::AssetTable make_asset_table() {
    return veyra::AssetTable({{"/index.html", generated::index_html_brotli()}});
}

veyra::RgbaImage default_window_icon() {
    return veyra::RgbaImage{32, 32, generated::window_icon_pixels().data()};
}

} // namespace quendal
