/*
 * Exercises the menu tree model on its own. It covers kind names and what each kind supports,
 * insertion and removal, search through submenus, and the predefined item table. Nodes are shared
 * pointers built from a kind and an id. ids() renders a menu's direct items as one comma-joined
 * string, so a whole order is compared at once and a refused change can be shown to leave it
 * intact.
 */
#include "access/core/menu_model.h"

#include <gtest/gtest.h>

namespace {

using veyra::MenuKind;
using veyra::MenuNode;
using Items = std::vector<std::shared_ptr<MenuNode>>;

// Builds a node of the given kind and id; ids need not be unique, as the search test relies on.
std::shared_ptr<MenuNode> node(MenuKind kind, const char* id) {
    return std::make_shared<MenuNode>(kind, id);
}

// Joins the ids of the menu's direct items with commas without descending into submenus; an empty
// menu gives an empty string.
std::string ids(const MenuNode& menu) {
    std::string text;
    for (const auto& item : menu.items())
        text += (text.empty() ? "" : ",") + item->id();
    return text;
}

// Every kind's name maps back to the same kind. Lookup is case-sensitive, so lowercase menu is
// refused, as is an unknown name.
TEST(MenuModel, KindNamesRoundTripAndUnknownNamesAreRefused) {
    for (auto kind : {MenuKind::menu, MenuKind::submenu, MenuKind::item, MenuKind::check,
                      MenuKind::icon, MenuKind::predefined})
        EXPECT_EQ(veyra::menu_kind_named(veyra::menu_kind_name(kind)), kind);
    EXPECT_FALSE(veyra::menu_kind_named("menu"));
    EXPECT_FALSE(veyra::menu_kind_named("CheckMenuItem"));
}

TEST(MenuModel, WhatEachKindOffers) {
    EXPECT_TRUE(veyra::holds_items(MenuKind::submenu));
    EXPECT_FALSE(veyra::holds_items(MenuKind::item));
    EXPECT_FALSE(veyra::has_text(MenuKind::menu));
    EXPECT_TRUE(veyra::has_text(MenuKind::predefined));
    EXPECT_TRUE(veyra::has_checked_state(MenuKind::check));
    EXPECT_FALSE(veyra::has_checked_state(MenuKind::item));
    EXPECT_FALSE(veyra::has_accelerator(MenuKind::submenu));
    EXPECT_TRUE(veyra::has_icon(MenuKind::icon));
    EXPECT_FALSE(veyra::has_icon(MenuKind::item));
}

// With four items, position 4 appends at the end. Position 6 on five items is refused with a
// message giving both numbers, and the order stays as it was.
TEST(MenuModel, InsertsAtEveryPositionUpToTheEnd) {
    auto menu = node(MenuKind::menu, "m");
    ASSERT_TRUE(menu->append({node(MenuKind::item, "a"), node(MenuKind::item, "c")}));
    ASSERT_TRUE(menu->insert(1, {node(MenuKind::item, "b")}));
    ASSERT_TRUE(menu->insert(0, {node(MenuKind::check, "first")}));
    ASSERT_TRUE(menu->insert(4, {node(MenuKind::item, "last")}));
    EXPECT_EQ(ids(*menu), "first,a,b,c,last");

    auto out_of_range = menu->insert(6, {node(MenuKind::item, "x")});
    ASSERT_FALSE(out_of_range);
    EXPECT_EQ(out_of_range.error().message, "the position 6 is out of range for a menu of 5 items");
    EXPECT_EQ(ids(*menu), "first,a,b,c,last");
}

// sub already holds inner, so putting sub into inner would form a cycle. A list with a valid item
// before a duplicate must still be refused whole.
TEST(MenuModel, RefusedInsertionsChangeNothing) {
    auto menu = node(MenuKind::menu, "m");
    auto sub = node(MenuKind::submenu, "sub");
    auto inner = node(MenuKind::submenu, "inner");
    auto item = node(MenuKind::item, "item");
    ASSERT_TRUE(menu->append({sub, item}));
    ASSERT_TRUE(sub->append({inner}));

    struct Case {
        std::shared_ptr<MenuNode> target;
        Items items;
        const char* message;
    };
    const Case cases[] = {
        {menu, {item}, "the menu item \"item\" is already in this menu"},
        {sub,
         {node(MenuKind::item, "new"), item, item},
         "the menu item \"item\" is already in this menu"},
        {inner, {sub}, "the submenu \"sub\" cannot be put inside itself"},
        {sub, {sub}, "the submenu \"sub\" cannot be put inside itself"},
        {sub, {node(MenuKind::menu, "other")}, "a menu cannot be an item of another menu"},
        {item, {node(MenuKind::item, "x")}, "a menu object of kind MenuItem holds no items"},
    };
    // before is read from the target's own list, so a partly applied append would show up as a
    // difference.
    for (const auto& test : cases) {
        auto before = ids(*test.target);
        auto status = test.target->append(test.items);
        ASSERT_FALSE(status) << test.message;
        EXPECT_EQ(status.error().message, test.message);
        EXPECT_EQ(ids(*test.target), before);
    }
    // The same item may be in two different menus.
    EXPECT_TRUE(inner->append({item}));
}

// Removing an item by reference fails once it is gone. After b goes, two items remain, so
// remove_at(2) is past the end and gives null, and remove_at(0) returns a, leaving c.
TEST(MenuModel, RemovesByItemAndByPosition) {
    auto menu = node(MenuKind::menu, "m");
    auto a = node(MenuKind::item, "a");
    auto b = node(MenuKind::item, "b");
    ASSERT_TRUE(menu->append({a, b, node(MenuKind::item, "c")}));

    EXPECT_TRUE(menu->remove(*b));
    auto again = menu->remove(*b);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message, "the menu item \"b\" is not in this menu");

    EXPECT_EQ(menu->remove_at(2), nullptr);
    EXPECT_EQ(menu->remove_at(0), a);
    EXPECT_EQ(ids(*menu), "c");
}

// Both items have the id same, and find returns the one in sub because it meets it first going
// depth first. find can return a submenu but never the menu it starts from. contains looks into
// submenus, and sub does not hold the later item.
TEST(MenuModel, FindsItemsInSubmenusDepthFirst) {
    auto menu = node(MenuKind::menu, "m");
    auto sub = node(MenuKind::submenu, "sub");
    auto deep = node(MenuKind::item, "same");
    auto later = node(MenuKind::item, "same");
    ASSERT_TRUE(sub->append({deep}));
    ASSERT_TRUE(menu->append({sub, later}));
    EXPECT_EQ(menu->find("same"), deep);
    EXPECT_EQ(menu->find("sub"), sub);
    EXPECT_EQ(menu->find("m"), nullptr);
    EXPECT_TRUE(menu->contains(*deep));
    EXPECT_FALSE(sub->contains(*later));
}

// Predefined names are matched case-sensitively. Copy has the text Copy and an accelerator on key
// c, About has no accelerator, and Services is marked not shown.
TEST(MenuModel, PredefinedItemsHaveNamesTextsAndAccelerators) {
    auto copy = veyra::predefined_item_named("Copy");
    ASSERT_TRUE(copy);
    EXPECT_EQ(veyra::predefined_item_text(*copy), "Copy");
    EXPECT_EQ(veyra::predefined_item_accelerator(*copy)->key, "c");
    auto about = veyra::predefined_item_named("About");
    ASSERT_TRUE(about);
    EXPECT_FALSE(veyra::predefined_item_accelerator(*about));
    EXPECT_FALSE(veyra::predefined_item_shown(*veyra::predefined_item_named("Services")));
    EXPECT_FALSE(veyra::predefined_item_named("copy"));
}

} // namespace
