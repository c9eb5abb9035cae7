/*
 * Drives the menu command family through a harness whose menu shell and image decoder are fakes,
 * and checks the result or refusal text of each command. The fixture sends commands under the
 * plugin:menu| route. It creates nodes with the new command, whose answer text is the resource id,
 * and reads the nodes back from the harness's resource table. The tests fix three things:
 * arguments are read before the target is looked up, commands with no effect here still check
 * their menu, and an item's icon comes from an image resource or from encoded bytes.
 */
#include "access/families/menu_family.h"
#include "tests/unit/fake_image_decoder.h"
#include "tests/unit/fake_menu_shell.h"
#include "tests/unit/family_harness.h"

#include <gtest/gtest.h>

using namespace veyra;
using family_test::FakeMenuShell;
using family_test::FamilyHarness;

namespace {

// Supplies fakes for the menu shell and the image decoder, so the family runs without the
// platform's own services.
BuiltinFamilyServices with_fake_menu_shell() {
    BuiltinFamilyServices services;
    services.menu_shell = std::make_shared<FakeMenuShell>();
    services.image_decoder = std::make_shared<family_test::FakeImageDecoder>();
    return services;
}

class MenuFamilyTest : public ::testing::Test {
protected:
    FamilyHarness harness{with_fake_menu_shell()};

    // Prefixes the command with the family's route and hands the JSON body to the harness.
    family_test::Answer call(const std::string& command, nlohmann::json body) {
        return harness.call("plugin:menu|" + command, RequestBody(std::move(body)));
    }
    // Sends new with the kind and options, expects success, and parses the resource id from the
    // answer text. If that text is not a number, std::stoul throws and the test ends with an
    // error.
    std::uint32_t create(const char* kind, nlohmann::json options = nlohmann::json::object()) {
        auto answer = call("new", {{"kind", kind}, {"options", options}});
        EXPECT_TRUE(answer.success) << answer.text;
        return std::stoul(answer.text);
    }
    // The lookup result is dereferenced unchecked, so the rid must name a MenuNode held in the
    // resource table.
    std::shared_ptr<MenuNode> node(std::uint32_t rid) {
        return *harness.resources.get<MenuNode>(rid);
    }
};

struct CommandCase {
    const char* command;
    const char* body;
    const char* answer;
};

// Sends each raw JSON body and expects a failure with exactly the given text. The command and body
// are printed beside any mismatch.
void expect_refusals(FamilyHarness& harness, const std::vector<CommandCase>& cases) {
    for (const auto& [command, body, text] : cases) {
        auto answer = harness.call(std::string("plugin:menu|") + command, body);
        EXPECT_FALSE(answer.success) << command << " " << body;
        EXPECT_EQ(answer.text, text) << command << " " << body;
    }
}

} // namespace

// Every argument is read before the target is looked up, so an argument
// error wins over an unknown resource id.
TEST_F(MenuFamilyTest, ArgumentErrorsComeBeforeAnUnknownResourceId) {
    // Every body names the unknown rid 424242, yet each case expects the argument error. A missing
    // key surfaces as the JSON library's out_of_range text inside the invalid-args message.
    expect_refusals(
        harness,
        {
            {"insert", R"({"rid": 424242, "kind": "Menu", "position": 0})",
             "invalid args `items` for command `insert`: [json.exception.out_of_range.403] key "
             "'items' not found"},
            {"insert", R"({"rid": 424242, "kind": "Menu", "items": []})",
             "invalid args `position` for command `insert`: [json.exception.out_of_range.403] key "
             "'position' not found"},
            {"append", R"({"rid": 424242, "kind": "Menu", "items": "late"})",
             "invalid args `items` for command `append`: the items must be an item or an "
             "array of items"},
            {"remove", R"({"rid": 424242, "kind": "Menu", "item": {"id": "greet"}})",
             "invalid args `item` for command `remove`: a menu item reference must be [rid, kind]"},
            {"remove", R"({"rid": 424242, "kind": "Menu", "item": [1, "Menubar"]})",
             "invalid args `item` for command `remove`: unknown menu kind \"Menubar\""},
            {"popup", R"({"rid": 424242, "kind": "Menu", "at": {"x": "left", "y": 0}})",
             "invalid args `at` for command `popup`: a position must be an object with numbers "
             "x and y"},
            {"set_accelerator",
             R"({"rid": 424242, "kind": "MenuItem", "accelerator": "Ctrl+Nope"})",
             "invalid accelerator \"Ctrl+Nope\": unknown key \"Nope\""},
            {"set_icon", R"({"rid": 424242, "kind": "Icon", "icon": [1, 300]})",
             "the bytes of an icon must be numbers from 0 to 255"},
            {"set_as_window_menu", R"({"rid": 424242, "window": 7})",
             "invalid args `window` for command `set_as_window_menu`: "
             "[json.exception.type_error.302] "
             "type must be string, but is number"},
            // With its arguments in order, the same call meets the unknown id.
            {"insert", R"({"rid": 424242, "kind": "Menu", "items": [], "position": 0})",
             "The resource id 424242 is invalid."},
        });
}

// The global menu bar commands of another desktop do nothing here, but read
// their menu as the other commands that take a menu alone do.
TEST_F(MenuFamilyTest, CommandsWithoutMeaningHereStillCheckTheirMenu) {
    // An item and a submenu are created so each command can be tried on a kind it refuses and on
    // one it accepts.
    auto item = create("MenuItem");
    auto submenu = create("Submenu");
    for (const char* command : {"set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"}) {
        SCOPED_TRACE(command);
        std::string name = std::string("plugin:menu|") + command;
        EXPECT_EQ(harness.call(name, "{}").text,
                  "invalid args `rid` for command `" + std::string(command) +
                      "`: [json.exception.out_of_range.403] key 'rid' not found");
        // A string rid is refused as an invalid argument; only the start of the text is checked.
        EXPECT_TRUE(harness.call(name, R"({"rid": "bar"})").text.starts_with("invalid args `rid`"));
        EXPECT_EQ(harness.call(name, R"({"rid": 424242})").text,
                  "The resource id 424242 is invalid.");
        // A plain item passed as the menu gets the same text as an unknown id, while a submenu
        // succeeds and answers null.
        EXPECT_EQ(call(command, {{"rid", item}}).text, invalid_resource_text(item));
        auto answer = call(command, {{"rid", submenu}});
        EXPECT_TRUE(answer.success);
        EXPECT_EQ(answer.text, "null");
    }
}

// An icon is an image resource, whose pixels the item then shares, or the
// bytes of an encoded image; null takes the icon away.
TEST_F(MenuFamilyTest, IconsComeFromImagesOrEncodedBytes) {
    // A one-pixel image is stored as a resource and its id is given as the icon option, so the
    // node must hold that same shared image.
    auto image = std::make_shared<Image>();
    image->width = image->height = 1;
    image->rgba = {1, 2, 3, 4};
    auto image_rid = harness.resources.add(image);
    auto item = create("Icon", {{"icon", image_rid}});
    EXPECT_EQ(node(item)->icon(), image);

    auto set_icon = [&](const char* icon) {
        return call("set_icon",
                    {{"rid", item}, {"kind", "Icon"}, {"icon", nlohmann::json::parse(icon)}});
    };
    // As the test expects from the fake decoder, five bytes give an icon whose pixels are the
    // first four. Two bytes or none give decoder errors, a number naming no resource gives the
    // unknown-id text, and a string is refused outright.
    ASSERT_TRUE(set_icon("[9, 8, 7, 6, 5]").success);
    ASSERT_TRUE(node(item)->icon());
    EXPECT_EQ(node(item)->icon()->rgba, (Bytes{9, 8, 7, 6}));
    EXPECT_EQ(set_icon("[1, 2]").text, "the icon is not an image that can be read: not an image");
    EXPECT_EQ(set_icon("[]").text, "the icon is not an image that can be read: no image");
    EXPECT_EQ(set_icon("424242").text, "The resource id 424242 is invalid.");
    EXPECT_EQ(set_icon(R"("picture")").text,
              "an icon is the id of an image or the bytes of an encoded image");
    // Null removes the icon, so the node then has none.
    ASSERT_TRUE(set_icon("null").success);
    EXPECT_FALSE(node(item)->icon());
}
