#pragma once

#include "access/families/menu_family.h"
#include "shell/gtk/gobject_ptr.h"

#include <gtk/gtk.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace veyra {

class Application;
class Window;

// Menus on the GTK desktop: menu bars at the top of a window's vertical box,
// above its web view, and context menus. The toolkit widgets are views of the
// menu objects, rebuilt whenever the objects change; a window's accelerators
// belong to its menu bar. Main thread only.
class DesktopMenus final : public MenuShell, public std::enable_shared_from_this<DesktopMenus> {
public:
    DesktopMenus(Application& application, std::shared_ptr<MenuActivations> activations)
        : m_application(application), m_activations(std::move(activations)) {}
    ~DesktopMenus() override;

    Status set_window_menu(std::shared_ptr<MenuNode> menu, const MenuWindow& window) override;
    Status set_app_menu(std::shared_ptr<MenuNode> menu) override;
    Status popup(std::shared_ptr<MenuNode> menu, const MenuWindow& window,
                 std::optional<MenuPoint> at) override;
    void menus_changed() override;
    void window_created(const std::string& label) override;

private:
    struct MenuBar {
        std::weak_ptr<Window> window;
        std::shared_ptr<MenuNode> menu;
        GObjectPtr<GtkWidget> bar;
        GObjectPtr<GtkAccelGroup> accelerators;
    };
    struct Popup {
        std::shared_ptr<MenuNode> menu;
        GObjectPtr<GtkWidget> widget;
    };
    struct ItemLink;

    Result<std::shared_ptr<Window>> find_window(const MenuWindow& window) const;
    Status show_bar(const std::shared_ptr<Window>& window, std::shared_ptr<MenuNode> menu);
    void render(MenuBar& bar);
    void fill(GtkMenuShell* shell, const MenuNode& menu, GtkAccelGroup* accelerators,
              const std::string& window);
    GtkWidget* make_item(const std::shared_ptr<MenuNode>& node, GtkAccelGroup* accelerators,
                         const std::string& window);
    void schedule_render();
    void close_popup(GtkWidget* widget);
    void activated(GtkMenuItem* item, MenuNode& node, const std::string& window);
    void run_predefined(PredefinedItem item, const std::string& window);

    static void on_activate(GtkMenuItem* item, gpointer link) noexcept;
    static void on_popup_deactivate(GtkMenuShell* shell, gpointer link) noexcept;

    Application& m_application;
    std::shared_ptr<MenuActivations> m_activations;
    std::map<std::string, MenuBar> m_bars;
    std::shared_ptr<MenuNode> m_app_menu;
    std::vector<Popup> m_popups;
    bool m_render_scheduled = false;
};

} // namespace veyra
