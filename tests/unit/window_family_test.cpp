#include "tests/unit/fake_image_decoder.h"
#include "tests/unit/fake_window_shell.h"
#include "tests/unit/family_harness.h"

#include <gtest/gtest.h>

using namespace veyra;
using family_test::FamilyHarness;
using family_test::TwoWindows;

namespace {

struct WindowFamilyTest : ::testing::Test {
    WindowFamilyTest()
        : harness([this] {
              BuiltinFamilyServices services;
              services.window_shell = shell;
              services.image_decoder = std::make_shared<family_test::FakeImageDecoder>();
              return services;
          }()) {}

    family_test::Answer call(const std::string& command, const std::string& body) {
        return harness.call("plugin:window|" + command, body);
    }

    std::shared_ptr<TwoWindows> shell = std::make_shared<TwoWindows>();
    FamilyHarness harness;
};

std::string invalid(const std::string& argument, const std::string& command) {
    return "invalid args `" + argument + "` for command `" + command + "`: ";
}

TEST_F(WindowFamilyTest, ArgumentErrorsComeBeforeTheWindowIsLookedUp) {
    struct Case {
        std::string command, body, error;
    } cases[] = {
        {"set_title", R"({"label": "ghost"})", invalid("value", "set_title")},
        {"title", R"({"label": 5})", invalid("label", "title")},
        {"set_size", R"({"label": "ghost", "value": "big"})", invalid("value", "set_size")},
        {"monitor_from_point", R"({"label": "ghost", "x": 1})", invalid("y", "monitor_from_point")},
        {"set_icon", R"({"label": "ghost", "value": []})", invalid("value", "set_icon")},
        {"set_icon", R"({"label": "ghost", "value": [1, 2]})",
         invalid("value", "set_icon") + "the image cannot be read: not an image"},
        {"set_icon", R"({"label": "ghost", "value": 424242})",
         "The resource id 424242 is invalid."},
        {"set_title", R"({"label": "ghost", "value": "x"})", "window not found"},
        {"is_visible", R"({"label": "ghost"})", "window not found"},
        // The fake windows have no desktop role.
        {"set_skip_taskbar", R"({"value": true})", "window not found"},
    };
    for (const auto& c : cases) {
        auto answer = call(c.command, c.body);
        EXPECT_FALSE(answer.success) << c.command << " " << c.body;
        EXPECT_TRUE(answer.text.starts_with(c.error))
            << c.command << " " << c.body << ": " << answer.text;
    }
    EXPECT_TRUE(shell->calls.empty());
}

TEST_F(WindowFamilyTest, ActsOnTheNamedWindowElseTheSendersWindow) {
    EXPECT_EQ(call("title", "{}").text, R"("home")");
    EXPECT_EQ(call("title", R"({"label": null})").text, R"("home")");
    EXPECT_EQ(call("title", R"({"label": "other"})").text, R"("other")");
    call("set_focus", "{}");
    call("set_focus", R"({"label": "other"})");
    EXPECT_EQ(shell->calls, (std::vector<std::string>{"home: set_focus", "other: set_focus"}));
}

TEST_F(WindowFamilyTest, SettersHandTheReadValueToTheWindow) {
    struct Case {
        std::string command, body, call;
    } cases[] = {
        {"set_title", R"({"value": "Größe"})", "home: set_title Größe"},
        {"set_resizable", R"({"label": "other", "value": false})", "other: set_resizable off"},
        {"set_size", R"({"value": {"Physical": {"width": 800, "height": 600}}})",
         "home: set_size physical 800x600"},
        {"set_simple_fullscreen", R"({"value": true})", "home: set_fullscreen on"},
        {"set_fullscreen_on_monitor", R"({"value": null})", "home: set_fullscreen_on_monitor none"},
        {"set_cursor_icon", R"({"value": "notAllowed"})", "home: set_cursor_icon not-allowed"},
        {"unmaximize", "{}", "home: set_maximized off"},
        {"set_icon", R"({"value": [9, 8, 7, 6, 5]})", "home: set_icon 1x1"},
        {"set_icon", R"({"value": {"rgba": [1, 2, 3, 4, 5, 6, 7, 8], "width": 2, "height": 1}})",
         "home: set_icon 2x1"},
    };
    for (const auto& c : cases) {
        shell->calls.clear();
        auto answer = call(c.command, c.body);
        EXPECT_TRUE(answer.success) << c.command << ": " << answer.text;
        EXPECT_EQ(answer.text, "null") << c.command;
        EXPECT_EQ(shell->calls, std::vector<std::string>{c.call}) << c.command;
    }
}

// The toggle of a drag region's double click leaves a window alone that may
// not be maximized or resized; the plain toggle does not ask.
TEST_F(WindowFamilyTest, InternalMaximizeToggleNeedsAMaximizableResizableWindow) {
    struct Case {
        bool maximizable, resizable;
        std::vector<std::string> internal_calls;
    } cases[] = {
        {true, true, {"home: toggle_maximize"}},
        {false, true, {}},
        {true, false, {}},
    };
    for (const auto& c : cases) {
        shell->windows["home"]->maximizable = c.maximizable;
        shell->windows["home"]->resizable = c.resizable;
        shell->calls.clear();
        EXPECT_TRUE(call("internal_toggle_maximize", "{}").success);
        EXPECT_EQ(shell->calls, c.internal_calls);
        shell->calls.clear();
        EXPECT_TRUE(call("toggle_maximize", "{}").success);
        EXPECT_EQ(shell->calls, std::vector<std::string>{"home: toggle_maximize"});
    }
}

// What this platform has no counterpart for still reads its documented value.
TEST_F(WindowFamilyTest, CommandsWithoutCounterpartReadTheirValue) {
    struct Case {
        std::string command, accepted, refused;
    } cases[] = {
        {"set_content_protected", "true", R"("yes")"},
        {"set_shadow", "false", "1"},
        {"set_effects", R"({"effects": ["blur"]})", ""},
        {"set_title_bar_style", R"("Overlay")", "true"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(c.command, R"({"value": )" + c.accepted + "}").text, "null") << c.command;
        auto missing = call(c.command, "{}");
        EXPECT_FALSE(missing.success) << c.command;
        EXPECT_TRUE(missing.text.starts_with(invalid("value", c.command))) << missing.text;
        if (!c.refused.empty()) {
            EXPECT_TRUE(call(c.command, R"({"value": )" + c.refused + "}")
                            .text.starts_with(invalid("value", c.command)))
                << c.command;
        }
    }
    EXPECT_TRUE(shell->calls.empty());
}

} // namespace
