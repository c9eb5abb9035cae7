/*
 * Checks that pixbuf_from_rgba builds a picture only from exactly width × height × 4 bytes with
 * both sides nonzero, keeping the bytes in order, and that fitted_to_square shrinks only a picture
 * larger than the side it is given.
 */
#include "shell/gtk/pixbuf.h"

#include <gtest/gtest.h>

#include <vector>

using namespace veyra;

namespace {

// Pixels that do not fill their size would be read past their end.
TEST(Pixbuf, RgbaThatDoesNotFillItsSizeMakesNoPicture) {
    // 24 bytes are 2 × 3 × 4, and 6 × 1 × 4 is also 24; 0x40000000 × 1 × 4 reaches 2^32, which a
    // 32-bit product would wrap to 0, and that case still expects no picture.
    std::vector<std::uint8_t> pixels(2 * 3 * 4, 0x80);
    struct Case {
        std::size_t size;
        std::uint32_t width, height;
        bool made;
    } cases[] = {
        {24, 2, 3, true},           {23, 2, 3, false},           {25, 2, 3, false},
        {0, 0, 0, false},           {24, 0, 3, false},           {24, 6, 1, true},
        {24, 0x40000000, 1, false}, {24, 1, 0x80000000u, false},
    };
    for (const auto& c : cases) {
        auto pixbuf = pixbuf_from_rgba(pixels.data(), c.size, c.width, c.height);
        EXPECT_EQ(bool(pixbuf), c.made) << c.size << " " << c.width << "x" << c.height;
    }
}

TEST(Pixbuf, PixelsKeepTheirPlaceAndLargePicturesShrinkToTheSquare) {
    std::vector<std::uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    auto pixbuf = pixbuf_from_rgba(pixels.data(), pixels.size(), 3, 1);
    ASSERT_TRUE(pixbuf);
    const guint8* read = gdk_pixbuf_read_pixels(pixbuf.get());
    EXPECT_EQ(std::vector<std::uint8_t>(read, read + 12), pixels);

    GdkPixbuf* same = pixbuf.get();
    // A 3 × 1 picture already fits a side of 3, so the very same object comes back, while a side
    // of 2 yields a new 2 × 2 picture.
    EXPECT_EQ(fitted_to_square(pixbuf, 3).get(), same);
    auto shrunk = fitted_to_square(pixbuf, 2);
    EXPECT_EQ(gdk_pixbuf_get_width(shrunk.get()), 2);
    EXPECT_EQ(gdk_pixbuf_get_height(shrunk.get()), 2);
}

} // namespace
