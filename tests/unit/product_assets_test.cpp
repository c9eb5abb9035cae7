// The product's own page and icon, as the build makes them. They exist only
// in builds with the toolkit; core-only builds skip these tests.

#include "assets/core/local_asset.h"

#include <gtest/gtest.h>

#ifdef QUENDAL_PRODUCT_ASSETS
#include "assets/product_assets.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>
#endif

TEST(ProductAssets, ServesTheCheckedInPageByteForByte) {
#ifndef QUENDAL_PRODUCT_ASSETS
    GTEST_SKIP() << "the product's assets are not part of this build";
#else
    std::ifstream file(QUENDAL_SOURCE_DIR "/assets/index.html", std::ios::binary);
    ASSERT_TRUE(file);
    std::vector<std::uint8_t> source{std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>()};
    ASSERT_EQ(source.size(), 217u);
    EXPECT_EQ(std::count(source.begin(), source.end(), '\n'), 9);
    EXPECT_EQ(source.back(), '\n');
    EXPECT_NE(source.front(), 0xEF); // no byte order mark

    veyra::AssetTable table = quendal::make_asset_table();
    EXPECT_EQ(table.size(), 1u);
    auto page = table.get("/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(*page, source);

    veyra::LocalAnswer answer = veyra::serve_local_asset(
        "veyra://localhost/", veyra::WindowOrigin{"https://lumo.quendal.de"}, table, {});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, source);
    veyra::HeaderList expected{{"Access-Control-Allow-Origin", "https://lumo.quendal.de"},
                               {"Content-Type", "text/html"}};
    EXPECT_EQ(answer.headers, expected);
#endif
}

TEST(ProductAssets, DefaultWindowIconIsATwoColourMarkOnATransparentGround) {
#ifndef QUENDAL_PRODUCT_ASSETS
    GTEST_SKIP() << "the product's assets are not part of this build";
#else
    veyra::RgbaImage icon = quendal::default_window_icon();
    ASSERT_EQ(icon.width, 32u);
    ASSERT_EQ(icon.height, 32u);
    ASSERT_NE(icon.pixels, nullptr);
    int transparent = 0;
    std::set<std::tuple<int, int, int>> colours;
    for (int i = 0; i < 32 * 32; ++i) {
        const std::uint8_t* pixel = icon.pixels + i * 4;
        if (pixel[3] == 0)
            ++transparent;
        else
            colours.insert({pixel[0], pixel[1], pixel[2]});
    }
    EXPECT_EQ(transparent, 714);
    ASSERT_EQ(colours.size(), 2u);
    // One yellow (red and green high, blue low) and one cyan (green and
    // blue high, red low).
    auto [yellow_red, yellow_green, yellow_blue] = *colours.rbegin();
    auto [cyan_red, cyan_green, cyan_blue] = *colours.begin();
    EXPECT_TRUE(yellow_red > 200 && yellow_green > 150 && yellow_blue < 80);
    EXPECT_TRUE(cyan_red < 80 && cyan_green > 150 && cyan_blue > 200);
    // The corners belong to the transparent ground.
    for (int corner : {0, 31, 31 * 32, 32 * 32 - 1})
        EXPECT_EQ(icon.pixels[corner * 4 + 3], 0) << corner;
#endif
}
