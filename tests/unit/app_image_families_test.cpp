/*
 * Drives the app and image command families through FamilyHarness with a fixed app identity, a 2 x
 * 1 icon and a fake image decoder. Each answer's text or bytes is compared with the expected JSON
 * or error message. App commands that act on the shell are checked through the calls recorded on
 * harness.control. The image tests follow a resource id from creation to close and count the
 * resources left at the end.
 */
#include "tests/unit/fake_image_decoder.h"
#include "tests/unit/family_harness.h"

#include <gtest/gtest.h>

using namespace veyra;
using family_test::FamilyHarness;

namespace {

// Eight bytes: two RGBA pixels for the 2 x 1 default icon, compared byte for byte when the icon is
// read back.
const std::uint8_t icon_pixels[2 * 1 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};

BuiltinFamilyServices services() {
    BuiltinFamilyServices services;
    // The first and third texts are what name and identifier answer, and the RgbaImage becomes the
    // default window icon.
    services.app = {"quendal-app", "0.1.0", "de.quendal.lumo", std::nullopt,
                    RgbaImage{2, 1, icon_pixels}};
    services.image_decoder = std::make_shared<family_test::FakeImageDecoder>();
    return services;
}

// One command of a family with its body, and the answer text.
struct Case {
    const char* command;
    const char* body;
    const char* answer;
};

} // namespace

TEST(AppFamily, ReportsTheIdentityAndAsksTheShellForTheRest) {
    FamilyHarness harness(services());
    // The cases run in order on one harness, so the control calls checked below follow that order;
    // argument errors are checked only by their text.
    const Case cases[] = {
        {"version", "{}", R"("0.1.0")"},
        {"name", "{}", R"("quendal-app")"},
        {"identifier", "{}", R"("de.quendal.lumo")"},
        {"veyra_version", "{}", R"("0.1.0")"},
        {"bundle_type", "{}", "null"},
        {"supports_multiple_windows", "{}", "true"},
        {"fetch_data_store_identifiers", "{}", "[]"},
        {"app_show", "{}", "null"},
        {"app_hide", "{}", "null"},
        {"set_app_theme", R"({"theme":"dark"})", "null"},
        {"set_app_theme", R"({"theme":null})", "null"},
        {"set_app_theme", R"({"theme":"blue"})",
         "invalid args `theme` for command `set_app_theme`: unknown variant `blue`, expected "
         "`light` or `dark`"},
        {"set_dock_visibility", R"({"visible":false})", "null"},
        {"set_dock_visibility", R"({"visible":"no"})",
         "invalid args `visible` for command `set_dock_visibility`: "
         "[json.exception.type_error.302] type must be boolean, but is string"},
        {"remove_data_store", R"({"uuid":[1,2,3]})",
         "invalid args `uuid` for command `remove_data_store`: invalid length 3, expected an "
         "array of 16 bytes"},
        {"remove_data_store", R"({"uuid":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,255]})",
         "the data store 00010203-0405-0607-0809-0a0b0c0d0eff does not exist"},
        {"exit", R"({"code":2147483648})",
         "invalid args `code` for command `exit`: invalid value: 2147483648, expected an "
         "integer from -2147483648 to 2147483647"},
        {"exit", R"({"code":-3})", "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(harness.call(std::string("plugin:app|") + c.command, c.body).text, c.answer)
            << c.command << " " << c.body;
    // Only calls that reached the shell appear: show, hide, the two accepted themes (null recorded
    // as desktop) and exit -3. Rejected arguments leave nothing, and set_dock_visibility false
    // records no call either.
    EXPECT_EQ(harness.control->calls,
              (std::vector<std::string>{"show", "hide", "theme dark", "theme desktop", "exit -3"}));
}

TEST(ImageFamily, ImagesAreMadeMeasuredReadAndClosed) {
    FamilyHarness harness(services());
    // A 1 x 2 image needs 1 * 2 * 4 = 8 bytes, which the rgba list gives exactly.
    auto made =
        harness.call("plugin:image|new", R"({"rgba":[1,2,3,4,5,6,7,8],"width":1,"height":2})");
    ASSERT_TRUE(made.success) << made.text;
    // The success text of new is the resource id as JSON, spliced directly into the next bodies.
    std::string rid = made.text;
    EXPECT_EQ(harness.call("plugin:image|size", "{\"rid\":" + rid + "}").text,
              R"({"height":2,"width":1})");
    EXPECT_EQ(harness.call("plugin:image|rgba", "{\"rid\":" + rid + "}").bytes,
              (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    // After close the id is gone, so both size and a second close fail with the same invalid-id
    // text.
    EXPECT_EQ(harness.call("plugin:resources|close", "{\"rid\":" + rid + "}").text, "null");
    std::string invalid = "The resource id " + rid + " is invalid.";
    EXPECT_EQ(harness.call("plugin:image|size", "{\"rid\":" + rid + "}").text, invalid);
    EXPECT_EQ(harness.call("plugin:resources|close", "{\"rid\":" + rid + "}").text, invalid);

    // The default window icon is an image like any other.
    auto icon = harness.call("plugin:app|default_window_icon");
    ASSERT_TRUE(icon.success);
    EXPECT_EQ(harness.call("plugin:image|rgba", "{\"rid\":" + icon.text + "}").bytes,
              Bytes(std::begin(icon_pixels), std::end(icon_pixels)));
    EXPECT_EQ(harness.resources.size(), 1u);
}

TEST(ImageFamily, WrongSizesBytesAndIdsAreClearErrors) {
    FamilyHarness harness(services());
    // Sizes are checked against width * height * 4, and even the largest 32-bit dimensions are
    // reported as a mismatch. A byte above 255 or a missing width fails as invalid args naming the
    // member. An empty from_bytes gives no detail after its reason, from_path names the path, and
    // rid -1 fails the range check before any lookup.
    const Case cases[] = {
        {"new", R"({"rgba":[1,2,3],"width":1,"height":1})",
         "invalid rgba: 3 bytes for a 1 x 1 image, which needs width * height * 4 bytes"},
        {"new", R"({"rgba":[],"width":4294967295,"height":4294967295})",
         "invalid rgba: 0 bytes for a 4294967295 x 4294967295 image, which needs width * "
         "height * 4 bytes"},
        {"new", R"({"rgba":[1,2,3,256],"width":1,"height":1})",
         "invalid args `rgba` for command `new`: invalid value: 256, expected an integer from 0 "
         "to 255"},
        {"new", R"({"rgba":"abc","width":1,"height":1})",
         "invalid args `rgba` for command `new`: [json.exception.type_error.302] type must be "
         "array, but is string"},
        {"new", R"({"rgba":[0,0,0,0],"height":1})",
         "invalid args `width` for command `new`: [json.exception.out_of_range.403] key 'width' "
         "not found"},
        {"from_bytes", R"({"bytes":[1,2,3]})",
         "the bytes are not an image that can be read: not an image"},
        {"from_bytes", R"({"bytes":[]})", "the bytes are not an image that can be read"},
        {"from_path", R"({"path":"/nonexistent.png"})",
         "the image file cannot be read: no file /nonexistent.png"},
        {"size", R"({"rid":42})", "The resource id 42 is invalid."},
        {"rgba", R"({"rid":-1})",
         "invalid args `rid` for command `rgba`: invalid value: -1, expected an integer from 0 "
         "to 4294967295"},
    };
    for (const auto& c : cases) {
        auto answer = harness.call(std::string("plugin:image|") + c.command, c.body);
        EXPECT_FALSE(answer.success) << c.command << " " << c.body;
        EXPECT_EQ(answer.text, c.answer) << c.command << " " << c.body;
    }
    // No failed call may leave a resource behind, and no icon was requested in this test.
    EXPECT_EQ(harness.resources.size(), 0u);
}
