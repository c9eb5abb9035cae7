#include "access/families/builtin_families.h"
#include "bridge/core/page_scripts.h"

#include <gtest/gtest.h>

using namespace veyra;

TEST(BuiltinFamilies, RegisterPathEventWindowWebviewInOrderWithTheirScripts) {
    FamilyRegistry registry;
    ASSERT_TRUE(register_builtin_families(registry).ok());

    auto families = registry.snapshot();
    ASSERT_EQ(families.size(), 4u);
    EXPECT_EQ(families[0]->name(), "path");
    EXPECT_EQ(families[1]->name(), "event");
    EXPECT_EQ(families[2]->name(), "window");
    EXPECT_EQ(families[3]->name(), "webview");

    auto scripts = registry.page_scripts();
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(scripts[0].source, *render_path_family_script());
    EXPECT_EQ(scripts[1].source, *render_event_family_script());
    EXPECT_EQ(scripts[2].source, *render_drag_region_script());
    for (const auto& script : scripts)
        EXPECT_TRUE(script.top_frame_only);
}

TEST(BuiltinFamilies, FamilyScriptsFollowTheBundleInTheList) {
    FamilyRegistry registry;
    ASSERT_TRUE(register_builtin_families(registry).ok());
    auto family_scripts = registry.page_scripts();
    std::string sender = *render_request_sender("0123456789abcdefghij");
    auto list = build_page_scripts({.request_sender = sender,
                                    .invoke_key = "0123456789abcdefghij",
                                    .family_scripts = family_scripts,
                                    .window_label = "main",
                                    .webview_label = "main"});
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list->size(), 7u);
    EXPECT_EQ((*list)[4].source, "(function () { " + *render_path_family_script() + " })();");
    EXPECT_EQ((*list)[5].source, "(function () { " + *render_event_family_script() + " })();");
    EXPECT_EQ((*list)[6].source, "(function () { " + *render_drag_region_script() + " })();");
}
