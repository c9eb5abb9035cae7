#include "tests/unit/fake_webview_shell.h"
#include "tests/unit/family_harness.h"

#include <gtest/gtest.h>

using namespace veyra;
using family_test::FakeShell;
using family_test::FamilyHarness;

namespace {

// A command, its arguments, and the operation it must lead to.
struct OperationCase {
    const char* command;
    const char* body;
    const char* operation;
};

struct WebViewFamilyTest : ::testing::Test {
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    FamilyHarness harness{services()};

    BuiltinFamilyServices services() const {
        BuiltinFamilyServices made;
        made.webview_shell = shell;
        return made;
    }

    family_test::Answer call(const std::string& command, const char* body) {
        return harness.call("plugin:webview|" + command, body);
    }

    // Each command answers null after the one operation it names.
    template <std::size_t N> void expect_operations(const OperationCase (&cases)[N]) {
        for (const auto& c : cases) {
            shell->log.clear();
            auto answer = call(c.command, c.body);
            EXPECT_EQ(answer.text, "null") << c.command << " " << c.body;
            EXPECT_EQ(shell->log, std::vector<std::string>{c.operation})
                << c.command << " " << c.body;
        }
    }
};

// An argument the command cannot read is refused before the web view is
// looked up, so the unknown label is never reached.
TEST_F(WebViewFamilyTest, ArgumentErrorsComeBeforeTheLookUp) {
    struct Case {
        const char* command;
        const char* body;
        const char* argument;
    };
    const Case cases[] = {
        {"webview_size", R"({"label": 5})", "label"},
        {"set_webview_zoom", R"({"label": "ghost", "value": 0})", "value"},
        {"set_webview_zoom", R"({"label": "ghost", "value": "2"})", "value"},
        {"set_webview_size", R"({"label": "ghost"})", "value"},
        {"set_webview_position", R"({"label": "ghost", "value": {"x": "a", "y": 1}})", "value"},
        {"set_webview_auto_resize", R"({"label": "ghost", "value": 1})", "value"},
        {"set_webview_background_color", R"({"label": "ghost", "value": "blue"})", "value"},
        {"reparent", R"({"label": "ghost"})", "window"},
        {"create_webview", R"({"windowLabel": "main", "options": 3})", "options"},
        {"create_webview_window", R"({})", "options"},
    };
    for (const auto& c : cases) {
        auto answer = call(c.command, c.body);
        EXPECT_FALSE(answer.success) << c.command << " " << c.body;
        std::string expected =
            std::string("invalid args `") + c.argument + "` for command `" + c.command + "`: ";
        EXPECT_TRUE(answer.text.starts_with(expected)) << c.command << ": " << answer.text;
    }
    EXPECT_TRUE(shell->log.empty());
}

TEST_F(WebViewFamilyTest, ReadableArgumentsWithAnUnknownLabelAreNotFound) {
    const std::pair<const char*, const char*> cases[] = {
        {"webview_close", R"({"label": "ghost"})"},
        {"webview_position", R"({"label": "ghost"})"},
        {"set_webview_zoom", R"({"label": "ghost", "value": 2})"},
        {"set_webview_size", R"({"label": "ghost", "value": {"width": 1, "height": 2}})"},
        {"reparent", R"({"label": "ghost", "window": "main"})"},
        {"clear_all_browsing_data", R"({"label": "ghost"})"},
    };
    for (const auto& [command, body] : cases) {
        auto answer = call(command, body);
        EXPECT_FALSE(answer.success) << command;
        EXPECT_EQ(answer.text, "webview not found") << command;
    }
    EXPECT_TRUE(shell->log.empty());
}

// Without `label` a command acts on the web view that sent it ("main" in the
// harness); a new web view goes into `windowLabel`, else `label`, else the
// sender's window.
TEST_F(WebViewFamilyTest, TheLabelNamesTheTargetAndTheSenderIsTheDefault) {
    const OperationCase cases[] = {
        {"webview_hide", R"({})", "main hide"},
        {"webview_hide", R"({"label": null})", "main hide"},
        {"webview_hide", R"({"label": "side"})", "side hide"},
        {"create_webview", R"({"windowLabel": "holder", "options": {"label": "w"}})",
         "create_webview w in holder"},
        {"create_webview", R"({"label": "side", "windowLabel": "", "options": {"label": "w"}})",
         "create_webview w in side"},
        {"create_webview", R"({"options": {"label": "w"}})", "create_webview w in main"},
    };
    expect_operations(cases);
}

TEST_F(WebViewFamilyTest, OperationsGetTheValuesThatWereRead) {
    const OperationCase cases[] = {
        {"set_webview_position", R"({"label": "side", "value": {"Physical": {"x": 5, "y": 6}}})",
         "side position physical 5 6"},
        {"set_webview_size", R"({"label": "side", "value": {"width": 320, "height": 240}})",
         "side size logical 320 240"},
        {"set_webview_zoom", R"({"value": 1.5})", "main zoom 1.5"},
        {"set_webview_auto_resize", R"({"value": false})", "main auto_resize 0"},
        {"set_webview_background_color", R"({"value": [10, 20, 30]})",
         "main background 10 20 30 255"},
        {"set_webview_background_color", R"({"value": null})", "main background 255 255 255 255"},
        {"reparent", R"({"label": "side", "window": "main"})", "side reparent main"},
        {"create_webview_window", R"({"options": {"label": "third"}})", "create_window third"},
    };
    expect_operations(cases);
    EXPECT_EQ(call("reparent", R"({"label": "side", "window": "ghost"})").text, "window not found");
}

TEST_F(WebViewFamilyTest, AnswersCarryWhatTheShellReports) {
    EXPECT_EQ(call("webview_position", "{}").text, R"({"x":11,"y":12})");
    EXPECT_EQ(call("webview_size", R"({"label": "side"})").text, R"({"height":200,"width":300})");
    EXPECT_EQ(call("get_all_webviews", "{}").text,
              R"([{"label":"main","windowLabel":"main"},{"label":"side","windowLabel":"holder"}])");
}

// Clearing answers when the web engine reports the end, with its failure's
// text when it failed.
TEST_F(WebViewFamilyTest, ClearingBrowsingDataAnswersWhenItEnds) {
    for (bool fails : {false, true}) {
        std::optional<family_test::Answer> answer;
        harness.call_later("plugin:webview|clear_all_browsing_data", R"({"label": "side"})",
                           answer);
        EXPECT_FALSE(answer) << "answered before the data was cleared";
        auto& side = *shell->webviews["side"];
        ASSERT_TRUE(side.pending_clear);
        side.pending_clear(fails ? Status(Error{"cannot clear"}) : Status());
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->success, !fails);
        EXPECT_EQ(answer->text, fails ? "cannot clear" : "null");
    }
}

} // namespace
