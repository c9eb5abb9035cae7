// The attributes of a Window that its definition gives it when it is built
// and that its commands change later: each is set by one function here.

#include "shell/gtk/gdk_color.h"
#include "shell/gtk/window.h"

#include <memory>
#include <string>

namespace veyra {

void Window::set_title(const std::string& title) {
    gtk_window_set_title(m_window.get(), title.c_str());
}

void Window::move_to(int x, int y) {
    gtk_window_move(m_window.get(), x, y);
}

void Window::set_size_bounds(SizeBound min, SizeBound max) {
    m_controls.min_size = min;
    m_controls.max_size = max;
    GdkGeometry geometry{};
    int hints = 0;
    if (min) {
        geometry.min_width = min->first;
        geometry.min_height = min->second;
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (max) {
        geometry.max_width = max->first;
        geometry.max_height = max->second;
        hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(m_window.get(), nullptr, &geometry,
                                  static_cast<GdkWindowHints>(hints));
}

void Window::set_resizable(bool on) {
    gtk_window_set_resizable(m_window.get(), on);
}

void Window::set_closable(bool on) {
    gtk_window_set_deletable(m_window.get(), on);
}

void Window::set_decorated(bool on) {
    gtk_window_set_decorated(m_window.get(), on);
}

void Window::set_minimizable(bool on) {
    m_controls.minimizable = on;
    apply_functions();
}

void Window::set_maximizable(bool on) {
    m_controls.maximizable = on;
    apply_functions();
}

void Window::apply_functions() {
    GdkWindow* window = gdk_window();
    if (!window)
        return;
    // Functions are what the window manager offers; without one nothing shows.
    int functions = GDK_FUNC_MOVE | GDK_FUNC_RESIZE | GDK_FUNC_CLOSE;
    if (m_controls.minimizable)
        functions |= GDK_FUNC_MINIMIZE;
    if (m_controls.maximizable)
        functions |= GDK_FUNC_MAXIMIZE;
    gdk_window_set_functions(window, static_cast<GdkWMFunction>(functions));
}

void Window::set_always_on_top(bool on) {
    m_controls.always_on_top = on;
    gtk_window_set_keep_above(m_window.get(), on);
}

void Window::set_always_on_bottom(bool on) {
    gtk_window_set_keep_below(m_window.get(), on);
}

void Window::set_visible_on_all_workspaces(bool on) {
    (on ? gtk_window_stick : gtk_window_unstick)(m_window.get());
}

void Window::set_skip_taskbar(bool on) {
    gtk_window_set_skip_taskbar_hint(m_window.get(), on);
}

void Window::set_focusable(bool on) {
    gtk_window_set_accept_focus(m_window.get(), on);
}

void Window::set_icon(GdkPixbuf* icon) {
    gtk_window_set_icon(m_window.get(), icon);
}

void Window::set_background_color(const std::optional<RgbaColor>& color) {
    // A provider of the window's own style context styles that window alone,
    // above the theme, as the application's style does.
    GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(m_window.get()));
    if (!color) {
        if (m_background)
            gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(m_background.get()));
        m_background.reset();
        return;
    }
    if (!m_background) {
        m_background = adopt_gobject(gtk_css_provider_new());
        gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(m_background.get()),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    GdkRGBA rgba = gdk_color_of(*color);
    GCharPtr text(gdk_rgba_to_string(&rgba));
    std::string css = std::string("* { background-color: ") + text.get() + "; }";
    gtk_css_provider_load_from_data(m_background.get(), css.c_str(), -1, nullptr);
}

void Window::show() {
    gtk_widget_show_all(GTK_WIDGET(m_window.get()));
}

void Window::hide() {
    gtk_widget_hide(GTK_WIDGET(m_window.get()));
}

void Window::apply_cursor() {
    GdkWindow* window = gdk_window();
    if (!window)
        return;
    GdkDisplay* display = gdk_window_get_display(window);
    auto cursor =
        m_controls.cursor_visible
            ? adopt_gobject(gdk_cursor_new_from_name(display, m_controls.cursor_name.c_str()))
            : adopt_gobject(gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR));
    gdk_window_set_cursor(window, cursor.get());
}

void Window::set_cursor_name(std::string name) {
    m_controls.cursor_name = std::move(name);
    apply_cursor();
}

void Window::set_cursor_visible(bool on) {
    m_controls.cursor_visible = on;
    apply_cursor();
}

void Window::set_ignore_cursor_events(bool on) {
    GtkWidget* widget = GTK_WIDGET(m_window.get());
    if (!on) {
        gtk_widget_input_shape_combine_region(widget, nullptr);
        return;
    }
    std::unique_ptr<cairo_region_t, ReleasedBy<cairo_region_destroy>> empty(cairo_region_create());
    gtk_widget_input_shape_combine_region(widget, empty.get());
}

} // namespace veyra
