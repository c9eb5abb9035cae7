/*
 * Checks the built-in command families through the family harness: that they register in a fixed
 * order with three page scripts, that those scripts come after the bundle in the page script list,
 * and how commands inside and outside the catalog are answered. Each test builds its own
 * FamilyHarness, so no registry state carries between tests. A missing command reads "Command
 * <name> not found" and a missing family "plugin <family> not found".
 */
#include "access/core/builtin_catalogs.h"
#include "access/families/unhandled_commands.h"
#include "bridge/core/page_scripts.h"
#include "tests/unit/family_harness.h"

#include <gtest/gtest.h>
#include <set>

using namespace veyra;
using family_test::FamilyHarness;

TEST(BuiltinFamilies, RegisterInTheirFixedOrderWithTheirScripts) {
    FamilyHarness harness;
    ASSERT_TRUE(harness.registered);

    std::vector<std::string_view> names;
    for (const auto& family : harness.registry.snapshot())
        names.push_back(family->name());
    // The order is checked as well as the set, so registering the same families in another order
    // fails here.
    EXPECT_EQ(names, (std::vector<std::string_view>{"path", "event", "window", "webview", "app",
                                                    "resources", "image", "menu"}));

    auto scripts = harness.registry.page_scripts();
    // Only three of the eight families give a page script, and every one must be limited to the
    // top frame.
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(scripts[0].source, *render_path_family_script());
    EXPECT_EQ(scripts[1].source, *render_event_family_script());
    EXPECT_EQ(scripts[2].source, *render_drag_region_script());
    for (const auto& script : scripts)
        EXPECT_TRUE(script.top_frame_only);
}

TEST(BuiltinFamilies, FamilyScriptsFollowTheBundleInTheList) {
    FamilyHarness harness;
    auto family_scripts = harness.registry.page_scripts();
    std::string sender = *render_request_sender("0123456789abcdefghij");
    auto list = build_page_scripts({.request_sender = sender,
                                    .invoke_key = "0123456789abcdefghij",
                                    .family_scripts = family_scripts,
                                    .window_label = "main",
                                    .webview_label = "main"});
    ASSERT_TRUE(list.ok());
    // Seven entries: four from build_page_scripts itself, then the three family scripts at 4 to 6,
    // each wrapped in an immediately invoked function.
    ASSERT_EQ(list->size(), 7u);
    EXPECT_EQ((*list)[4].source, "(function () { " + *render_path_family_script() + " })();");
    EXPECT_EQ((*list)[5].source, "(function () { " + *render_event_family_script() + " })();");
    EXPECT_EQ((*list)[6].source, "(function () { " + *render_drag_region_script() + " })();");
}

// Every catalog command of the path, app, resources and image families is
// handled, except those listed as unhandled on this platform; those, and
// names outside the catalog, are "not found".
TEST(BuiltinFamilies, CommandsOfTheCatalogAreHandledAndOthersNotFound) {
    FamilyHarness harness;
    const std::set<std::string> finished = {"path", "app", "resources", "image"};
    const auto& unhandled = unhandled_command_texts();
    const std::set<std::string_view> absent(unhandled.begin(), unhandled.end());
    // Only keys starting with "core:" are walked; substr(5) drops that prefix, so "core:path"
    // gives "path".
    for (const auto& space : builtin_namespace_commands()) {
        if (!space.key.starts_with("core:"))
            continue;
        std::string family(space.key.substr(5));
        if (!finished.count(family))
            continue;
        for (auto command : space.commands) {
            std::string name(command);
            if (name == "exit")
                continue; // handled, and tested on its own
            std::string text = "plugin:" + family + "|" + name;
            auto answer = harness.call(text);
            std::string not_found = "Command " + name + " not found";
            // Any other command only has to avoid the not-found text, so an argument error still
            // counts as handled.
            if (absent.count(text))
                EXPECT_EQ(answer.text, not_found);
            else
                EXPECT_NE(answer.text, not_found) << family << "|" << name;
        }
    }
    // Granting the unknown name first keeps the permission check out of the way, so the answer is
    // the one for a command the path family lacks.
    harness.grant("plugin:path|no_such_command");
    EXPECT_EQ(harness.call("plugin:path|no_such_command").text,
              "Command no_such_command not found");
}

TEST(BuiltinFamilies, CommandsThatNoFamilyHandlesAreNotFound) {
    FamilyHarness harness;
    struct Case {
        const char* cmd;
        const char* answer;
    };
    // A known family names the missing command; tray, which no built-in family has, gets the
    // plugin-level answer instead.
    const Case cases[] = {
        {"plugin:app|register_listener", "Command register_listener not found"},
        {"plugin:app|remove_listener", "Command remove_listener not found"},
        {"plugin:webview|internal_toggle_devtools", "Command internal_toggle_devtools not found"},
        {"plugin:window|activity_name", "Command activity_name not found"},
        {"plugin:window|scene_identifier", "Command scene_identifier not found"},
        {"plugin:window|set_badge_label", "Command set_badge_label not found"},
        {"plugin:window|set_overlay_icon", "Command set_overlay_icon not found"},
        {"plugin:tray|new", "plugin tray not found"},
        {"plugin:tray|set_tooltip", "plugin tray not found"},
    };
    for (const auto& c : cases) {
        auto answer = harness.call(c.cmd);
        EXPECT_FALSE(answer.success) << c.cmd;
        EXPECT_EQ(answer.text, c.answer);
    }
}
