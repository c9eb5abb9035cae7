/*
 * Holds the lookup tables for menu kinds and predefined items, and the tree operations of
 * MenuNode. Names and entries are found by linear scans of constant arrays, so each enum value and
 * its name map both ways through one table. MenuNode::insert checks every new item before changing
 * anything, refusing duplicates and cycles by way of contains. remove, remove_at and find work on
 * the shared pointers the node holds.
 */
#include "access/core/menu_model.h"

#include <algorithm>
#include <utility>

namespace veyra {
namespace {

// Each kind appears once, so menu_kind_name and menu_kind_named undo each other for every listed
// value.
constexpr std::pair<MenuKind, std::string_view> kind_names[] = {
    {MenuKind::menu, "Menu"},     {MenuKind::submenu, "Submenu"},
    {MenuKind::item, "MenuItem"}, {MenuKind::check, "Check"},
    {MenuKind::icon, "Icon"},     {MenuKind::predefined, "Predefined"},
};

struct PredefinedEntry {
    PredefinedItem item;
    std::string_view name;
    std::string_view text;
    std::string_view accelerator;
    // False for items kept only so that a menu built for another desktop reads back;
    // predefined_item_shown reports this flag.
    bool shown;
};

// Texts follow the desktop's own menus; items that belong to other desktops
// keep their names but are not shown.
constexpr PredefinedEntry predefined_entries[] = {
    {PredefinedItem::separator, "Separator", "", "", true},
    {PredefinedItem::copy, "Copy", "Copy", "Ctrl+C", true},
    {PredefinedItem::cut, "Cut", "Cut", "Ctrl+X", true},
    {PredefinedItem::paste, "Paste", "Paste", "Ctrl+V", true},
    {PredefinedItem::select_all, "SelectAll", "Select All", "Ctrl+A", true},
    {PredefinedItem::undo, "Undo", "Undo", "Ctrl+Z", true},
    {PredefinedItem::redo, "Redo", "Redo", "Ctrl+Shift+Z", true},
    {PredefinedItem::minimize, "Minimize", "Minimize", "", true},
    {PredefinedItem::maximize, "Maximize", "Maximize", "", true},
    {PredefinedItem::fullscreen, "Fullscreen", "Toggle Full Screen", "F11", true},
    {PredefinedItem::hide, "Hide", "Hide", "", true},
    {PredefinedItem::close_window, "CloseWindow", "Close Window", "Ctrl+W", true},
    {PredefinedItem::quit, "Quit", "Quit", "Ctrl+Q", true},
    {PredefinedItem::about, "About", "About", "", true},
    {PredefinedItem::hide_others, "HideOthers", "Hide Others", "", false},
    {PredefinedItem::show_all, "ShowAll", "Show All", "", false},
    {PredefinedItem::services, "Services", "Services", "", false},
    {PredefinedItem::bring_all_to_front, "BringAllToFront", "Bring All to Front", "", false},
};

const PredefinedEntry& entry_of(PredefinedItem item) {
    for (const auto& entry : predefined_entries)
        if (entry.item == item)
            return entry;
    // An item missing from the table gets the separator's entry, with empty text and no
    // accelerator.
    return predefined_entries[0];
}

} // namespace

std::string_view menu_kind_name(MenuKind kind) {
    for (const auto& [value, name] : kind_names)
        if (value == kind)
            return name;
    // A kind missing from the table yields an empty name.
    return {};
}

std::optional<MenuKind> menu_kind_named(std::string_view name) {
    for (const auto& [value, kind_name] : kind_names)
        if (kind_name == name)
            return value;
    return std::nullopt;
}

bool holds_items(MenuKind kind) {
    return kind == MenuKind::menu || kind == MenuKind::submenu;
}
bool has_text(MenuKind kind) {
    return kind != MenuKind::menu;
}
bool has_checked_state(MenuKind kind) {
    return kind == MenuKind::check;
}
bool has_accelerator(MenuKind kind) {
    return kind == MenuKind::item || kind == MenuKind::check || kind == MenuKind::icon;
}
bool has_icon(MenuKind kind) {
    return kind == MenuKind::icon;
}

std::optional<PredefinedItem> predefined_item_named(std::string_view name) {
    for (const auto& entry : predefined_entries)
        if (entry.name == name)
            return entry.item;
    return std::nullopt;
}

std::string_view predefined_item_name(PredefinedItem item) {
    return entry_of(item).name;
}
std::string_view predefined_item_text(PredefinedItem item) {
    return entry_of(item).text;
}
bool predefined_item_shown(PredefinedItem item) {
    return entry_of(item).shown;
}

std::optional<Accelerator> predefined_item_accelerator(PredefinedItem item) {
    std::string_view text = entry_of(item).accelerator;
    if (text.empty())
        return std::nullopt;
    // Stored accelerator text that fails to parse also gives no accelerator rather than an error.
    auto accelerator = parse_accelerator(text);
    if (!accelerator)
        return std::nullopt;
    return *accelerator;
}

Status MenuNode::insert(std::size_t position, const std::vector<std::shared_ptr<MenuNode>>& items) {
    if (!holds_items(m_kind))
        return Error{"a menu object of kind " + std::string(menu_kind_name(m_kind)) +
                     " holds no items"};
    if (position > m_items.size())
        return Error{"the position " + std::to_string(position) +
                     " is out of range for a menu of " + std::to_string(m_items.size()) + " items"};
    // Every item is checked before the single insert below, so a failing call leaves the menu
    // unchanged.
    for (std::size_t index = 0; index < items.size(); ++index) {
        const auto& item = items[index];
        if (!item)
            return Error{"a menu item is missing"};
        if (item->kind() == MenuKind::menu)
            return Error{"a menu cannot be an item of another menu"};
        // Items are compared by pointer, not by id, so two distinct objects with the same id can
        // both be inserted.
        auto present = [&](const std::shared_ptr<MenuNode>& other) { return other == item; };
        // Duplicates are checked against the current items and against earlier entries of this
        // same call, so passing one item twice fails.
        if (std::any_of(m_items.begin(), m_items.end(), present) ||
            std::any_of(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(index), present))
            return Error{"the menu item \"" + item->id() + "\" is already in this menu"};
        // contains is true when the item is this menu or holds it at any depth; inserting a
        // submenu into one of its own descendants would close a cycle, so it is refused.
        if (item->contains(*this))
            return Error{"the submenu \"" + item->id() + "\" cannot be put inside itself"};
    }
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(position), items.begin(),
                   items.end());
    return {};
}

Status MenuNode::remove(const MenuNode& item) {
    auto found =
        std::find_if(m_items.begin(), m_items.end(),
                     [&](const std::shared_ptr<MenuNode>& held) { return held.get() == &item; });
    if (found == m_items.end())
        return Error{"the menu item \"" + item.id() + "\" is not in this menu"};
    m_items.erase(found);
    return {};
}

std::shared_ptr<MenuNode> MenuNode::remove_at(std::size_t position) {
    // Out-of-range positions return null instead of an error.
    if (position >= m_items.size())
        return nullptr;
    auto item = m_items[position];
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
    return item;
}

std::shared_ptr<MenuNode> MenuNode::find(std::string_view id) const {
    for (const auto& item : m_items) {
        // An item's own id is tested before its subtree, and each subtree is searched fully before
        // the next sibling, so a deep match in an earlier submenu wins over a later top-level
        // item.
        if (item->id() == id)
            return item;
        if (auto inner = item->find(id))
            return inner;
    }
    return nullptr;
}

bool MenuNode::contains(const MenuNode& node) const {
    if (this == &node)
        return true;
    // Leaves have no items, so the recursion stops there, and the cycle check in insert keeps the
    // tree finite.
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const std::shared_ptr<MenuNode>& item) { return item->contains(node); });
}

} // namespace veyra
