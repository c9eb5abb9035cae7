#pragma once

#include "access/core/accelerator.h"
#include "access/core/image.h"
#include "shell/core/registry.h"
#include "shell/core/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// The kinds of menu objects, named on the page as "Menu", "Submenu",
// "MenuItem", "Check", "Icon" and "Predefined".
enum class MenuKind { menu, submenu, item, check, icon, predefined };

std::string_view menu_kind_name(MenuKind kind);
std::optional<MenuKind> menu_kind_named(std::string_view name);

// What an object of a kind offers. A top-level menu is no item: it has no
// text of its own and cannot be put into another menu.
bool holds_items(MenuKind kind);
bool has_text(MenuKind kind);
bool has_checked_state(MenuKind kind);
bool has_accelerator(MenuKind kind);
bool has_icon(MenuKind kind);

// The items a desktop menu offers ready-made. Those without meaning on this
// desktop are kept, so that a menu built for every platform can be read
// back, and are left out where the menu is shown.
enum class PredefinedItem {
    separator,
    copy,
    cut,
    paste,
    select_all,
    undo,
    redo,
    minimize,
    maximize,
    fullscreen,
    hide,
    close_window,
    quit,
    about,
    hide_others,
    show_all,
    services,
    bring_all_to_front,
};

std::optional<PredefinedItem> predefined_item_named(std::string_view name);
std::string_view predefined_item_name(PredefinedItem item);
// The text the item shows unless it is given one.
std::string_view predefined_item_text(PredefinedItem item);
// The accelerator the item carries; none for most items.
std::optional<Accelerator> predefined_item_accelerator(PredefinedItem item);
// Whether the item does something on this desktop.
bool predefined_item_shown(PredefinedItem item);

// One menu object: a menu, a submenu or an item. Objects are shared: a menu
// holds its items, windows hold the menus they show, and the resource table
// holds every object made by a command, so an object lives while any of them
// holds it. An item may be in several menus, but only once in each, and a
// menu can never end up inside itself. Used on the main thread only.
class MenuNode : public Resource {
public:
    MenuNode(MenuKind kind, std::string id) : m_kind(kind), m_id(std::move(id)) {}

    MenuKind kind() const { return m_kind; }
    const std::string& id() const { return m_id; }
    void set_id(std::string id) { m_id = std::move(id); }
    // The id under which the resource table first held the object.
    std::uint32_t rid() const { return m_rid; }
    void set_rid(std::uint32_t rid) { m_rid = rid; }

    const std::string& text() const { return m_text; }
    void set_text(std::string text) { m_text = std::move(text); }
    bool enabled() const { return m_enabled; }
    void set_enabled(bool enabled) { m_enabled = enabled; }
    bool checked() const { return m_checked; }
    void set_checked(bool checked) { m_checked = checked; }
    const std::optional<Accelerator>& accelerator() const { return m_accelerator; }
    void set_accelerator(std::optional<Accelerator> accelerator) {
        m_accelerator = std::move(accelerator);
    }
    const std::shared_ptr<const Image>& icon() const { return m_icon; }
    void set_icon(std::shared_ptr<const Image> icon) { m_icon = std::move(icon); }
    std::optional<PredefinedItem> predefined() const { return m_predefined; }
    void set_predefined(PredefinedItem item) { m_predefined = item; }

    const std::vector<std::shared_ptr<MenuNode>>& items() const { return m_items; }

    // Puts the items at the position, in their order. Nothing is inserted when
    // the position is past the end, an item is a top-level menu, an item is
    // already in this menu or given twice, or an item holds this menu.
    Status insert(std::size_t position, const std::vector<std::shared_ptr<MenuNode>>& items);
    Status append(const std::vector<std::shared_ptr<MenuNode>>& items) {
        return insert(m_items.size(), items);
    }
    // Takes the item out of this menu; an error when it is not in it.
    Status remove(const MenuNode& item);
    // Takes out the item at the position; nothing when there is none.
    std::shared_ptr<MenuNode> remove_at(std::size_t position);
    // The first object with the id among the items, searching submenus
    // depth first.
    std::shared_ptr<MenuNode> find(std::string_view id) const;
    // Whether the object is this one or is inside it at any depth.
    bool contains(const MenuNode& node) const;

private:
    MenuKind m_kind;
    std::string m_id;
    std::uint32_t m_rid = 0;
    std::string m_text;
    bool m_enabled = true;
    bool m_checked = false;
    std::optional<Accelerator> m_accelerator;
    std::shared_ptr<const Image> m_icon;
    std::optional<PredefinedItem> m_predefined;
    std::vector<std::shared_ptr<MenuNode>> m_items;
};

} // namespace veyra
