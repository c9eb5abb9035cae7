#pragma once

#include "access/core/image.h"
#include "access/core/menu_model.h"
#include "access/families/icon_argument.h"
#include "bridge/transport/request.h"
#include "shell/core/command_family.h"
#include "shell/core/result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veyra {

// Where menu objects are kept: the application's resource table.
class MenuResources {
public:
    virtual ~MenuResources() = default;
    // Adds the object and answers its id.
    virtual std::uint32_t add(std::shared_ptr<MenuNode> node) = 0;
    // The menu object with the id; the invalid-id text when the table holds
    // no menu object under it.
    virtual Result<std::shared_ptr<MenuNode>> menu_object(std::uint32_t rid) const = 0;
};

// The window a menu command acts on: the one named, else the sending web
// view's window.
struct MenuWindow {
    std::optional<std::string> label;
    std::string sender_webview;
};

// A point in a window's client area; physical points are in device pixels.
struct MenuPoint {
    double x = 0;
    double y = 0;
    bool physical = false;
};

// What the menu commands need from the window shell. Called on the main
// thread.
class MenuShell {
public:
    virtual ~MenuShell() = default;
    // Shows the menu as the window's menu bar, in place of any it showed.
    virtual Status set_window_menu(std::shared_ptr<MenuNode> menu, const MenuWindow& window) = 0;
    // Shows the menu as the menu bar of every window, now and later.
    virtual Status set_app_menu(std::shared_ptr<MenuNode> menu) = 0;
    // Opens the menu as a context menu at the point, or at the pointer.
    virtual Status popup(std::shared_ptr<MenuNode> menu, const MenuWindow& window,
                         std::optional<MenuPoint> at) = 0;
    // Menu objects changed: what windows show is brought up to date.
    virtual void menus_changed() = 0;
    // A window was built; it shows the application's menu, if any.
    virtual void window_created(const std::string& /*label*/) {}
};

// An item the user activated, by a click or its accelerator.
struct MenuActivation {
    std::string id;
    std::uint32_t rid = 0;
    std::string window;
};

// Those who want to hear of activated items. Observers are called on the
// main thread, in the order they were added.
class MenuActivations {
public:
    using Observer = std::function<void(const MenuActivation&)>;

    void add_observer(Observer observer) {
        std::lock_guard guard(m_lock);
        m_observers.push_back(std::move(observer));
    }
    void notify(const MenuActivation& activation) const {
        std::vector<Observer> observers;
        {
            std::lock_guard guard(m_lock);
            observers = m_observers;
        }
        for (const auto& observer : observers)
            observer(activation);
    }

private:
    mutable std::mutex m_lock;
    std::vector<Observer> m_observers;
};

class ResourceTable;

// Menu objects kept in the application's resource table.
std::shared_ptr<MenuResources> make_menu_resources(ResourceTable& table);

// The "menu" family: menus, submenus and items as resources, read and
// changed by id, and shown as window menu bars or context menus.
class MenuFamily final : public CommandFamily {
public:
    static constexpr std::string_view family_name = "menu";

    // Icons may name images of the resource table or be image files.
    MenuFamily(std::shared_ptr<MenuResources> resources, IconSources icons,
               std::shared_ptr<MenuShell> shell);

    std::string_view name() const override { return family_name; }
    const CommandTable* commands() const override { return &m_commands; }
    void window_created(const std::string& label) override { m_shell->window_created(label); }

private:
    std::shared_ptr<MenuResources> m_resources;
    IconSources m_icons;
    std::shared_ptr<MenuShell> m_shell;
    CommandTable m_commands;
};

// The answer that names a menu object to the page: its resource id, kind
// and id.
nlohmann::json menu_object_json(const MenuNode& node);

} // namespace veyra
