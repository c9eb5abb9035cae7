/*
 * Checks read_icon and icon_image. read_icon turns a JSON argument into an image id, file bytes or
 * raw pixels, depending on the forms a family allows, and words each refusal with that family's
 * texts. icon_image turns any of those values into a decoded image through a resource table and a
 * decoder.
 */
#include "access/families/icon_argument.h"
#include "tests/unit/fake_image_decoder.h"

#include <gtest/gtest.h>

namespace {

using veyra::Bytes;
using veyra::IconForms;
using veyra::IconValue;
using veyra::Image;

// Only the wordings are set, so the other fields keep their defaults; under them the cases accept
// an empty byte array and refuse an rgba object as not an icon.
constexpr IconForms ids_and_files{
    .not_an_icon = "not an icon",
    .bad_bytes = "bad bytes",
};
// Under these forms the cases read rgba objects as pixels and refuse an empty byte array as bad
// bytes.
constexpr IconForms every_form{
    .not_an_icon = "not an icon",
    .bad_bytes = "bad bytes",
    .empty_bytes_accepted = false,
    .bad_pixels = "bad pixels",
};

// What a reading came to, written so that one table can hold every case.
std::string outcome(veyra::Result<IconValue> icon) {
    if (!icon)
        return "refused: " + icon.error().message;
    // An id is held as a 32-bit unsigned number, which is why 4294967296, one past its largest
    // value, is refused.
    if (const auto* rid = std::get_if<std::uint32_t>(&*icon))
        return "image " + std::to_string(*rid);
    if (const auto* bytes = std::get_if<Bytes>(&*icon))
        return "file of " + std::to_string(bytes->size()) + " bytes";
    const auto& image = std::get<std::shared_ptr<const Image>>(*icon);
    return "pixels " + std::to_string(image->width) + "x" + std::to_string(image->height);
}

TEST(IconArgument, ReadsTheFormsAFamilyTakesAndWordsItsOwnRefusals) {
    struct Case {
        const IconForms& forms;
        const char* json;
        const char* expected;
    };
    // Each refusal text comes from the forms: a byte outside 0–255 such as 300 counts as bad
    // bytes, while an out-of-range or negative number or a string is not an icon at all.
    const Case cases[] = {
        {ids_and_files, "7", "image 7"},
        {ids_and_files, "4294967296", "refused: not an icon"},
        {ids_and_files, "[137, 80, 78]", "file of 3 bytes"},
        {ids_and_files, "[]", "file of 0 bytes"},
        {ids_and_files, "[1, 300]", "refused: bad bytes"},
        {ids_and_files, R"({"rgba": [1, 2, 3, 4], "width": 1, "height": 1})",
         "refused: not an icon"},
        {ids_and_files, R"("icon.png")", "refused: not an icon"},
        {every_form, "[]", "refused: bad bytes"},
        {every_form, R"({"rgba": [1, 2, 3, 4, 5, 6, 7, 8], "width": 2, "height": 1})",
         "pixels 2x1"},
        {every_form, R"({"rgba": [1, 2, 3], "width": 1, "height": 1})", "refused: bad pixels"},
        {every_form, R"({"rgba": [1, 2, 3, 999], "width": 1, "height": 1})", "refused: bad pixels"},
        {every_form, R"({"width": 0, "height": 0, "rgba": []})", "refused: bad pixels"},
        {every_form, "-3", "refused: not an icon"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome(veyra::read_icon(nlohmann::json::parse(c.json), c.forms)), c.expected)
            << c.json;
}

TEST(IconArgument, RawPixelsKeepTheirBytes) {
    auto icon = veyra::read_icon(
        nlohmann::json::parse(R"({"rgba": [9, 8, 7, 6], "width": 1, "height": 1})"), every_form);
    ASSERT_TRUE(icon);
    EXPECT_EQ(std::get<std::shared_ptr<const Image>>(*icon)->rgba, (Bytes{9, 8, 7, 6}));
}

// Ids, image files and pixels all come to an image; a file that does not
// decode is refused in the family's words, with the decoder's reason.
TEST(IconArgument, EveryFormComesToAnImage) {
    veyra::ResourceTable images;
    auto stored = std::make_shared<Image>();
    stored->width = 3;
    stored->height = 2;
    stored->rgba.assign(24, 0);
    auto rid = images.add(stored);
    // The table holds only the 3 × 2 image, so rid + 1 names nothing and is refused in wording
    // that does not come from the forms.
    const veyra::IconSources sources{images, std::make_shared<family_test::FakeImageDecoder>()};
    constexpr IconForms reasoned{.undecodable = "unreadable"};
    // An empty file brings no decoder reason: without no_reason the refusal is the bare
    // undecodable text, and with it the two texts are joined by ": ".
    constexpr IconForms with_fallback{.undecodable = "unreadable", .no_reason = "nothing"};
    auto pixels = std::make_shared<Image>();
    // Its rgba stays empty, yet the last case still expects 1x1, so pixels given directly are
    // passed through as they are.
    pixels->width = pixels->height = 1;
    struct Case {
        IconValue icon;
        const IconForms& forms;
        std::string expected;
    };
    const Case cases[] = {
        {IconValue(rid), reasoned, "3x2"},
        {IconValue(rid + 1), reasoned,
         "refused: The resource id " + std::to_string(rid + 1) + " is invalid."},
        {IconValue(Bytes{9, 8, 7, 6}), reasoned, "1x1"},
        {IconValue(Bytes{9, 8}), reasoned, "refused: unreadable: not an image"},
        {IconValue(Bytes{}), reasoned, "refused: unreadable"},
        {IconValue(Bytes{}), with_fallback, "refused: unreadable: nothing"},
        {IconValue(std::shared_ptr<const Image>(pixels)), reasoned, "1x1"},
    };
    for (const auto& c : cases) {
        auto image = veyra::icon_image(c.icon, sources, c.forms);
        EXPECT_EQ(image ? std::to_string((*image)->width) + "x" + std::to_string((*image)->height)
                        : "refused: " + image.error().message,
                  c.expected)
            << c.expected;
    }
}

} // namespace
