#pragma once

#include "shell/core/lifecycle.h"
#include "shell/core/registry.h"
#include "shell/core/requested_state.h"
#include "shell/core/window_definition.h"
#include "shell/gtk/gobject_ptr.h"

#include <gtk/gtk.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace veyra {

class Application;

// A toplevel window whose client area is a vertical box holding its web view.
// It reports its events to the application and removes itself from the
// registries when the toolkit destroys it.
class Window : public std::enable_shared_from_this<Window> {
public:
    Window(Application& application, std::string label, GtkWindow* window, GtkWidget* container,
           std::optional<Theme> explicit_theme);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& label() const { return m_label; }
    GtkWindow* gtk_window() const { return m_window.get(); }
    GtkWidget* container() const { return m_container; }
    ResourceTable& resources() { return m_resources; }
    std::optional<Theme> explicit_theme() const { return m_explicit_theme; }
    void set_explicit_theme(std::optional<Theme> theme) { m_explicit_theme = theme; }
    // The theme the window was last styled with and its pages told of.
    Theme shown_theme() const { return m_shown_theme; }
    void set_shown_theme(Theme theme) { m_shown_theme = theme; }

    // The attributes that a window's definition gives it and its commands
    // change, each set here alone (window_attributes.cpp). Sizes and
    // positions are in logical pixels.
    void set_title(const std::string& title);
    void move_to(int x, int y);
    // Inner-size bounds; none leaves that side unbounded.
    using SizeBound = std::optional<std::pair<int, int>>;
    void set_size_bounds(SizeBound min, SizeBound max);
    SizeBound min_size() const { return m_controls.min_size; }
    SizeBound max_size() const { return m_controls.max_size; }
    void set_resizable(bool on);
    void set_closable(bool on);
    void set_decorated(bool on);
    // What the window manager offers besides moving, resizing and closing.
    void set_minimizable(bool on);
    void set_maximizable(bool on);
    bool minimizable() const { return m_controls.minimizable; }
    bool maximizable() const { return m_controls.maximizable; }
    void set_always_on_top(bool on);
    bool always_on_top() const { return m_controls.always_on_top; }
    void set_always_on_bottom(bool on);
    void set_visible_on_all_workspaces(bool on);
    void set_skip_taskbar(bool on);
    void set_focusable(bool on);
    void set_icon(GdkPixbuf* icon);
    // None takes the theme's background again.
    void set_background_color(const std::optional<RgbaColor>& color);
    void show();
    void hide();
    // The pointer over the window: a cursor by its CSS name, or none at all.
    void set_cursor_name(std::string name);
    void set_cursor_visible(bool on);
    // On: pointer events pass through the window.
    void set_ignore_cursor_events(bool on);

    // The layer over the container in which further web views sit at their
    // own positions; made when the first of them comes.
    GtkWidget* overlay();

    // Asks the window system to maximize or restore the window, or to show
    // it full screen or not; a request the window system drops while an
    // earlier change settles is made again (see RequestedState).
    void set_maximized(bool on);
    void set_fullscreen(bool on);
    void set_fullscreen_on_monitor(int monitor);
    // Maximizes or restores, from the state the window is in or is asked for.
    void toggle_maximized();
    void toggle_fullscreen();

    // The client area's size in physical pixels, without decorations the
    // toolkit draws itself.
    std::pair<int, int> inner_size() const;

    // Starts watching the toolkit window's signals.
    void connect_signals();
    // Asks for a close as the title-bar button does: observers may veto it.
    void request_close();
    // Carries out a close: the toolkit window is destroyed.
    void close();

private:
    static gboolean on_child_position(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation,
                                      gpointer) noexcept;
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) noexcept;
    static void on_destroy(GtkWidget*, gpointer self) noexcept;
    static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) noexcept;
    static gboolean on_focus_change(GtkWidget*, GdkEventFocus* event, gpointer self) noexcept;
    static void on_scale_factor(GObject*, GParamSpec*, gpointer self) noexcept;
    static gboolean on_state_change(GtkWidget*, GdkEventWindowState* event, gpointer self) noexcept;
    static void on_frame_drawn(GdkFrameClock*, gpointer self) noexcept;
    // The toolkit window's own window, once it is realized.
    GdkWindow* gdk_window() const;
    bool is_fullscreen() const;
    void apply_functions();
    void apply_cursor();
    // The toolkit requests alone, without recording them.
    void ask_maximized(bool on);
    void ask_fullscreen(bool on);

    Application& m_application;
    std::string m_label;
    GObjectPtr<GtkWindow> m_window;
    GtkWidget* m_container; // owned by the window
    std::optional<Theme> m_explicit_theme;
    Theme m_shown_theme = Theme::light;
    ResourceTable m_resources;
    // What the toolkit keeps no getter for.
    struct Controls {
        bool minimizable = true;
        bool maximizable = true;
        bool always_on_top = false;
        bool cursor_visible = true;
        std::string cursor_name = "default";
        SizeBound min_size, max_size;
    } m_controls;
    // The style that paints the background in the window's own colour.
    GObjectPtr<GtkCssProvider> m_background;
    GtkWidget* m_overlay = nullptr; // owned by the window
    int m_last_width = -1, m_last_height = -1, m_last_x = INT32_MIN, m_last_y = INT32_MIN;
    bool m_destroyed = false;
    RequestedState m_maximized, m_fullscreen;
    // The clock of the toolkit window's frames, watched once a state report
    // comes.
    GObjectPtr<GdkFrameClock> m_frame_clock;
};

} // namespace veyra
