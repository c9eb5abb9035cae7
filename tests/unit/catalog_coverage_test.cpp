// Ties the built-in catalogs to the family tables: what the permission set
// names is handled by exactly one family or listed as unhandled, and nothing
// is reachable that it does not name.

#include "access/core/builtin_catalogs.h"
#include "access/families/unhandled_commands.h"
#include "bridge/channels/channel_family.h"
#include "tests/unit/fake_menu_shell.h"
#include "tests/unit/fake_webview_shell.h"
#include "tests/unit/fake_window_shell.h"
#include "tests/unit/family_harness.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace veyra;

namespace {

// Every built-in family with every shell it needs, so that each has its full
// table.
veyra::BuiltinFamilyServices with_every_shell() {
    BuiltinFamilyServices services;
    services.window_shell = std::make_shared<family_test::TwoWindows>();
    services.webview_shell = std::make_shared<family_test::FakeShell>();
    services.menu_shell = std::make_shared<family_test::FakeMenuShell>();
    return services;
}

std::string command_text(std::string_view family, std::string_view command) {
    return "plugin:" + std::string(family) + "|" + std::string(command);
}

// The command texts of a family's table.
std::vector<std::string> table_texts(const CommandFamily& family) {
    std::vector<std::string> texts;
    if (const auto* table = family.commands())
        for (auto name : table->names())
            texts.push_back(command_text(family.name(), name));
    return texts;
}

struct CatalogCoverageTest : ::testing::Test {
    CatalogCoverageTest() {
        for (const auto& family : harness.registry.snapshot())
            for (auto& text : table_texts(*family))
                builtin_handlers[text].push_back(std::string(family->name()));
        for (auto& text : table_texts(channel))
            channel_texts.insert(text);
        for (auto& text : builtin_command_texts())
            catalog.insert(text);
        for (auto text : unhandled_command_texts())
            unhandled.insert(std::string(text));
    }

    family_test::FamilyHarness harness{with_every_shell()};
    ChannelFamily channel{std::make_shared<ChannelDataQueue>()};
    std::map<std::string, std::vector<std::string>> builtin_handlers;
    std::set<std::string> channel_texts;
    std::set<std::string> catalog;
    std::set<std::string> unhandled;
};

TEST_F(CatalogCoverageTest, EveryCatalogCommandIsHandledOnceOrListedAsUnhandled) {
    ASSERT_TRUE(harness.registered);
    for (const auto& text : catalog) {
        auto handled = builtin_handlers.find(text);
        std::size_t handlers = handled == builtin_handlers.end() ? 0 : handled->second.size();
        handlers += channel_texts.count(text);
        if (unhandled.count(text))
            EXPECT_EQ(handlers, 0u) << text << " is listed as unhandled but has a handler";
        else
            EXPECT_EQ(handlers, 1u) << text << " needs exactly one handler";
    }
}

TEST_F(CatalogCoverageTest, EveryBuiltinTableCommandIsNamedByTheCatalog) {
    ASSERT_FALSE(builtin_handlers.empty());
    for (const auto& [text, families] : builtin_handlers)
        EXPECT_TRUE(catalog.count(text)) << text << " is reachable without a catalog entry";
}

// The channel's fetch passes the check on its own, so the permission set must
// not name it: a grant could never be needed for it.
TEST_F(CatalogCoverageTest, TheChannelFamilyIsOutsideTheCatalog) {
    ASSERT_FALSE(channel_texts.empty());
    for (const auto& text : channel_texts)
        EXPECT_FALSE(catalog.count(text)) << text;
}

TEST_F(CatalogCoverageTest, TheUnhandledListNamesOnlyCatalogCommandsOnce) {
    EXPECT_EQ(unhandled.size(), unhandled_command_texts().size());
    for (const auto& text : unhandled)
        EXPECT_TRUE(catalog.count(text)) << text;
}

} // namespace
