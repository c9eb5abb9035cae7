/*
 * Shows menu trees as toolkit menu bars on windows and as context menus, and turns item
 * activations into notifications or built-in window and editing actions. A bar is kept per window
 * label in m_bars and rebuilt from scratch by render whenever its tree changes. The app menu from
 * set_app_menu goes on every current window and on each window later reported through
 * window_created. Signal handlers and idle callbacks hold only weak references to this object and
 * to menu nodes, so they do nothing once either is gone; weak_from_this requires the object to be
 * owned by a shared_ptr.
 */
#include "access/gtk/desktop_menus.h"

#include "access/families/target_window.h"
#include "access/gtk/window_lookup.h"
#include "shell/core/version.h"
#include "shell/gtk/application.h"
#include "shell/gtk/pixbuf.h"
#include "shell/gtk/web_view.h"
#include "shell/gtk/window.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>

namespace veyra {
namespace {

// Menu icons are shown at the size of the desktop's small icons.
constexpr int icon_size = 16;

// Each flag is tested on its own, so Control plus Shift gives GDK_CONTROL_MASK | GDK_SHIFT_MASK;
// Alt maps to GDK_MOD1_MASK.
GdkModifierType modifier_mask(AcceleratorModifier modifiers) {
    int mask = 0;
    if (has_modifier(modifiers, AcceleratorModifier::shift))
        mask |= GDK_SHIFT_MASK;
    if (has_modifier(modifiers, AcceleratorModifier::control))
        mask |= GDK_CONTROL_MASK;
    if (has_modifier(modifiers, AcceleratorModifier::alt))
        mask |= GDK_MOD1_MASK;
    if (has_modifier(modifiers, AcceleratorModifier::super))
        mask |= GDK_SUPER_MASK;
    return static_cast<GdkModifierType>(mask);
}

// Builds a pixbuf from the image's RGBA bytes and fits it into a 16-pixel square; an empty result
// is treated by make_item as no icon.
GObjectPtr<GdkPixbuf> pixbuf_of(const Image& icon) {
    return fitted_to_square(
        pixbuf_from_rgba(icon.rgba.data(), icon.rgba.size(), icon.width, icon.height), icon_size);
}

// The web view that shows the window's page, for the editing items.
WebKitWebView* page_of(Application& application, const std::string& window) {
    // The first web view in registry order with a matching window label wins; null means the
    // editing command is dropped.
    for (const auto& webview : application.webviews().snapshot())
        if (webview->window_label() == window)
            return webview->view();
    return nullptr;
}

// Only the items go, so the bar widget and its accelerator group stay in place to be refilled.
void destroy_children(GtkWidget* shell) {
    GListPtr children(gtk_container_get_children(GTK_CONTAINER(shell)));
    for (GList* child = children.get(); child; child = child->next)
        gtk_widget_destroy(GTK_WIDGET(child->data));
}

// The holder of a weak reference to the menus, for a callback of the
// toolkit that may come after they are gone.
struct MenusLink {
    std::weak_ptr<DesktopMenus> menus;
};

} // namespace

// What an item's activation signal carries.
struct DesktopMenus::ItemLink {
    std::weak_ptr<DesktopMenus> menus;
    std::weak_ptr<MenuNode> node;
    std::string window;
};

DesktopMenus::~DesktopMenus() = default;

// The label picks the window when given; otherwise the lambda resolves the sending web view's
// window, and the result is then looked up in the application.
Result<std::shared_ptr<Window>> DesktopMenus::find_window(const MenuWindow& window) const {
    return veyra::find_window(
        m_application,
        target_window(window.label, window.sender_webview, [this](const std::string& sender) {
            return window_of_webview(m_application, sender);
        }));
}

Status DesktopMenus::set_window_menu(std::shared_ptr<MenuNode> menu, const MenuWindow& window) {
    VEYRA_ASSIGN_OR_RETURN(target, find_window(window));
    return show_bar(target, std::move(menu));
}

// The menu is stored before the loop, so windows created later still get it even when a window
// here fails; the first failure stops the loop, leaving the remaining windows without the bar.
Status DesktopMenus::set_app_menu(std::shared_ptr<MenuNode> menu) {
    m_app_menu = menu;
    for (const auto& window : m_application.windows().snapshot())
        if (auto status = show_bar(window, menu); !status)
            return status;
    return {};
}

// The result is ignored: a window without a box container simply shows no app menu.
void DesktopMenus::window_created(const std::string& label) {
    if (!m_app_menu)
        return;
    if (auto window = m_application.windows().find(label))
        (void)show_bar(window, m_app_menu);
}

Status DesktopMenus::show_bar(const std::shared_ptr<Window>& window,
                              std::shared_ptr<MenuNode> menu) {
    GtkWidget* container = window->container();
    if (!container || !GTK_IS_BOX(container))
        return Error{"the window has no place for a menu bar"};
    // operator[] creates an empty entry for a new label, and its empty window pointer sends it
    // into the set-up branch below.
    MenuBar& bar = m_bars[window->label()];
    if (bar.window.lock() != window) {
        // A new window under the label, or the first menu of this one.
        if (bar.bar)
            gtk_widget_destroy(bar.bar.get());
        bar = MenuBar{};
        bar.window = window;
        bar.bar = retain_gobject(gtk_menu_bar_new());
        bar.accelerators = adopt_gobject(gtk_accel_group_new());
        // The accelerator group is attached to the window so the bar's shortcuts work while its
        // menus are closed.
        gtk_window_add_accel_group(window->gtk_window(), bar.accelerators.get());
        // Above the web view, which keeps all the room that is left.
        gtk_box_pack_start(GTK_BOX(container), bar.bar.get(), FALSE, FALSE, 0);
        // Moving the bar to index 0 puts it first even when the web view was packed into the box
        // earlier.
        gtk_box_reorder_child(GTK_BOX(container), bar.bar.get(), 0);
    }
    bar.menu = std::move(menu);
    render(bar);
    return {};
}

// A bar whose window is gone is left untouched; otherwise every old item widget is destroyed and
// new ones are made from the current tree.
void DesktopMenus::render(MenuBar& bar) {
    auto window = bar.window.lock();
    if (!window || !bar.bar)
        return;
    destroy_children(bar.bar.get());
    fill(GTK_MENU_SHELL(bar.bar.get()), *bar.menu, bar.accelerators.get(), window->label());
    gtk_widget_show_all(bar.bar.get());
}

// Entries whose window has died are erased here, which is the only place m_bars shrinks.
void DesktopMenus::menus_changed() {
    for (auto entry = m_bars.begin(); entry != m_bars.end();) {
        if (entry->second.window.expired()) {
            entry = m_bars.erase(entry);
            continue;
        }
        render(entry->second);
        ++entry;
    }
}

// Rebuilding a menu from inside one of its items' signals would destroy the
// item while the toolkit still uses it, so a change made there is shown from
// an idle callback.
void DesktopMenus::schedule_render() {
    // Changes made before the idle callback runs collapse into one render; the callback clears the
    // flag before rendering.
    if (m_render_scheduled)
        return;
    m_render_scheduled = true;
    // The destroy notify frees the MenusLink once the source is removed, whether or not the menus
    // still exist.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) noexcept -> gboolean {
            auto* link = static_cast<MenusLink*>(data);
            if (auto menus = link->menus.lock()) {
                menus->m_render_scheduled = false;
                menus->menus_changed();
            }
            return G_SOURCE_REMOVE;
        },
        new MenusLink{weak_from_this()},
        [](gpointer data) { delete static_cast<MenusLink*>(data); });
}

void DesktopMenus::fill(GtkMenuShell* shell, const MenuNode& menu, GtkAccelGroup* accelerators,
                        const std::string& window) {
    for (const auto& item : menu.items())
        if (GtkWidget* widget = make_item(item, accelerators, window))
            gtk_menu_shell_append(shell, widget);
}

GtkWidget* DesktopMenus::make_item(const std::shared_ptr<MenuNode>& node,
                                   GtkAccelGroup* accelerators, const std::string& window) {
    // Predefined items the platform does not show return null, and fill skips them; a separator
    // gets no label, accelerator or activate handler.
    if (auto predefined = node->predefined()) {
        if (!predefined_item_shown(*predefined))
            return nullptr;
        if (*predefined == PredefinedItem::separator)
            return gtk_separator_menu_item_new();
    }
    const char* text = node->text().c_str();
    GtkWidget* widget = nullptr;
    switch (node->kind()) {
    case MenuKind::check:
        widget = gtk_check_menu_item_new_with_label(text);
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), node->checked());
        break;
    case MenuKind::icon: {
        // An icon item is a plain item holding a box with the optional image and an accelerator
        // label; tying the label to the item lets it display the item's accelerator.
        widget = gtk_menu_item_new();
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        if (node->icon())
            if (auto pixbuf = pixbuf_of(*node->icon()))
                gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_pixbuf(pixbuf.get()), FALSE,
                                   FALSE, 0);
        GtkWidget* label = gtk_accel_label_new(text);
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), widget);
        gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(widget), box);
        break;
    }
    default:
        widget = gtk_menu_item_new_with_label(text);
        break;
    }
    gtk_widget_set_sensitive(widget, node->enabled());

    // A submenu shares the bar's accelerator group and gets neither its own accelerator nor an
    // activate handler.
    if (node->kind() == MenuKind::submenu) {
        GtkWidget* submenu = gtk_menu_new();
        if (accelerators)
            gtk_menu_set_accel_group(GTK_MENU(submenu), accelerators);
        fill(GTK_MENU_SHELL(submenu), *node, accelerators, window);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
        return widget;
    }

    if (const auto& accelerator = node->accelerator()) {
        guint key = gdk_keyval_from_name(accelerator->key.c_str());
        GdkModifierType modifiers = modifier_mask(accelerator->modifiers);
        // A key name GDK does not know gives GDK_KEY_VoidSymbol or 0, and the accelerator is then
        // silently dropped.
        if (key != GDK_KEY_VoidSymbol && key != 0) {
            if (accelerators) {
                gtk_widget_add_accelerator(widget, "activate", accelerators, key, modifiers,
                                           GTK_ACCEL_VISIBLE);
            } else if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
                       label && GTK_IS_ACCEL_LABEL(label)) {
                // A context menu only shows the accelerator.
                gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
            }
        }
    }
    // Each link owns a copy of the window label and weak pointers; the closure's destroy notify
    // frees it when the widget is destroyed at the next render.
    g_signal_connect_data(
        widget, "activate", G_CALLBACK(on_activate), new ItemLink{weak_from_this(), node, window},
        [](gpointer link, GClosure*) { delete static_cast<ItemLink*>(link); }, GConnectFlags(0));
    return widget;
}

// Exceptions are caught here so they never unwind into the C toolkit; a failure is only printed to
// stderr.
void DesktopMenus::on_activate(GtkMenuItem* item, gpointer data) noexcept {
    auto* link = static_cast<ItemLink*>(data);
    try {
        auto menus = link->menus.lock();
        auto node = link->node.lock();
        if (menus && node)
            menus->activated(item, *node, link->window);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "menu item activation failed: %s\n", error.what());
    }
}

void DesktopMenus::activated(GtkMenuItem* item, MenuNode& node, const std::string& window) {
    // Predefined items run their action and send no activation notification.
    if (auto predefined = node.predefined()) {
        run_predefined(*predefined, window);
        return;
    }
    if (node.kind() == MenuKind::check && GTK_IS_CHECK_MENU_ITEM(item)) {
        // The toolkit has toggled this view of the item; the item and its
        // other views follow.
        node.set_checked(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)));
        schedule_render();
    }
    // Every other item, check items included, is reported with its ids and the label of the window
    // whose menu held it.
    m_activations->notify(MenuActivation{node.id(), node.rid(), window});
}

void DesktopMenus::run_predefined(PredefinedItem item, const std::string& label) {
    // A label no longer in the registry makes the predefined item do nothing.
    auto window = m_application.windows().find(label);
    if (!window)
        return;
    GtkWindow* toplevel = window->gtk_window();
    auto edit = [&](const char* command) {
        if (WebKitWebView* page = page_of(m_application, label))
            webkit_web_view_execute_editing_command(page, command);
    };
    switch (item) {
    case PredefinedItem::copy:
        return edit(WEBKIT_EDITING_COMMAND_COPY);
    case PredefinedItem::cut:
        return edit(WEBKIT_EDITING_COMMAND_CUT);
    case PredefinedItem::paste:
        return edit(WEBKIT_EDITING_COMMAND_PASTE);
    case PredefinedItem::select_all:
        return edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
    case PredefinedItem::undo:
        return edit(WEBKIT_EDITING_COMMAND_UNDO);
    case PredefinedItem::redo:
        return edit(WEBKIT_EDITING_COMMAND_REDO);
    case PredefinedItem::minimize:
        return gtk_window_iconify(toplevel);
    case PredefinedItem::maximize:
        return window->toggle_maximized();
    case PredefinedItem::fullscreen:
        return window->toggle_fullscreen();
    case PredefinedItem::hide:
        return gtk_widget_hide(GTK_WIDGET(toplevel));
    case PredefinedItem::close_window:
        return window->request_close();
    case PredefinedItem::quit:
        // Quit asks the main loop to exit with code 0.
        return m_application.main_loop().request_exit(0);
    case PredefinedItem::about: {
        const AppIdentity& identity = m_application.context().identity;
        std::string version = to_string(identity.version);
        gtk_show_about_dialog(toplevel, "program-name", identity.name.c_str(), "version",
                              version.c_str(), "comments", identity.description.c_str(), nullptr);
        return;
    }
    default:
        return;
    }
}

Status DesktopMenus::popup(std::shared_ptr<MenuNode> menu, const MenuWindow& window,
                           std::optional<MenuPoint> at) {
    VEYRA_ASSIGN_OR_RETURN(target, find_window(window));
    GtkWidget* toplevel = GTK_WIDGET(target->gtk_window());
    GdkWindow* surface = gtk_widget_get_window(toplevel);
    // A hidden or unrealized toplevel has no surface to place the menu on, so the command fails.
    if (!surface || !gtk_widget_get_visible(toplevel))
        return Error{"the window is not shown"};

    // The Popup holds the menu tree, which keeps the items' weak node pointers valid while the
    // menu is open.
    Popup popup{menu, retain_gobject(gtk_menu_new())};
    GtkMenu* widget = GTK_MENU(popup.widget.get());
    // No accelerator group is passed, so make_item only displays accelerators in the labels.
    fill(GTK_MENU_SHELL(widget), *menu, nullptr, target->label());
    gtk_widget_show_all(GTK_WIDGET(widget));
    gtk_menu_attach_to_widget(widget, toplevel, nullptr);
    g_signal_connect_data(
        widget, "deactivate", G_CALLBACK(on_popup_deactivate), new MenusLink{weak_from_this()},
        [](gpointer link, GClosure*) { delete static_cast<MenusLink*>(link); }, GConnectFlags(0));

    // The toolkit places and grabs a context menu from the event that asked
    // for it; a command has none, so it gets a press of the pointer now.
    GdkEventPtr trigger(gdk_event_new(GDK_BUTTON_PRESS));
    // The event releases its window when it is freed, so the surface gets its own reference here.
    trigger->button.window = GDK_WINDOW(g_object_ref(surface));
    trigger->button.time = GDK_CURRENT_TIME;
    // Button 3 is the secondary button, as in a right click.
    trigger->button.button = 3;
    if (GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface)))
        if (GdkDevice* pointer = gdk_seat_get_pointer(seat))
            gdk_event_set_device(trigger.get(), pointer);
    if (at) {
        // A physical point is divided by the widget's scale factor to reach logical units and then
        // truncated; at scale 2, physical (301, 120) becomes (150, 60). A logical point is used
        // unchanged.
        double scale = at->physical ? gtk_widget_get_scale_factor(toplevel) : 1;
        GdkRectangle point{int(at->x / scale), int(at->y / scale), 1, 1};
        trigger->button.x = point.x;
        trigger->button.y = point.y;
        gtk_menu_popup_at_rect(widget, surface, &point, GDK_GRAVITY_NORTH_WEST,
                               GDK_GRAVITY_NORTH_WEST, trigger.get());
    } else {
        // Without a point, the menu opens at the current pointer position.
        gtk_menu_popup_at_pointer(widget, trigger.get());
    }
    // Kept in m_popups so the widget and its tree live until close_popup.
    m_popups.push_back(std::move(popup));
    return {};
}

// A context menu closes before its chosen item is activated, so it is only
// taken down from an idle callback.
void DesktopMenus::on_popup_deactivate(GtkMenuShell* shell, gpointer data) noexcept {
    struct Closing {
        std::weak_ptr<DesktopMenus> menus;
        GtkWidget* widget;
    };
    auto* link = static_cast<MenusLink*>(data);
    // The widget pointer is only matched against m_popups later, so a popup already removed is
    // ignored.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) noexcept -> gboolean {
            auto* closing = static_cast<Closing*>(data);
            if (auto menus = closing->menus.lock())
                menus->close_popup(closing->widget);
            return G_SOURCE_REMOVE;
        },
        new Closing{link->menus, GTK_WIDGET(shell)},
        [](gpointer data) { delete static_cast<Closing*>(data); });
}

// Removing the entry drops the held menu tree, so the item links find no node afterward; the
// widget is destroyed explicitly, and the moved-out Popup releases its reference at the end of
// scope.
void DesktopMenus::close_popup(GtkWidget* widget) {
    auto found = std::find_if(m_popups.begin(), m_popups.end(),
                              [&](const Popup& popup) { return popup.widget.get() == widget; });
    if (found == m_popups.end())
        return;
    Popup closed = std::move(*found);
    m_popups.erase(found);
    gtk_widget_destroy(closed.widget.get());
}

} // namespace veyra
