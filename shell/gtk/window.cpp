#include "shell/gtk/window.h"

#include "shell/gtk/application.h"

namespace veyra {

Window::Window(Application& application, std::string label, GtkWindow* window, GtkWidget* container,
               std::optional<Theme> explicit_theme)
    : m_application(application), m_label(std::move(label)), m_window(retain_gobject(window)),
      m_container(container), m_explicit_theme(explicit_theme) {}

Window::~Window() {
    if (m_window)
        g_signal_handlers_disconnect_by_data(m_window.get(), this);
}

void Window::connect_signals() {
    GtkWidget* widget = GTK_WIDGET(m_window.get());
    g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus_change), this);
    g_signal_connect(widget, "focus-out-event", G_CALLBACK(on_focus_change), this);
    g_signal_connect(widget, "notify::scale-factor", G_CALLBACK(on_scale_factor), this);
}

void Window::request_close() {
    window_events::CloseRequested request;
    m_application.emit_window_event(m_label, request);
    if (!request.reply.vetoed())
        close();
}

void Window::close() {
    if (!m_destroyed)
        gtk_widget_destroy(GTK_WIDGET(m_window.get()));
}

void Window::apply_size_bounds() {
    GdkGeometry geometry{};
    int hints = 0;
    if (m_controls.min_size) {
        geometry.min_width = m_controls.min_size->first;
        geometry.min_height = m_controls.min_size->second;
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (m_controls.max_size) {
        geometry.max_width = m_controls.max_size->first;
        geometry.max_height = m_controls.max_size->second;
        hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(m_window.get(), nullptr, &geometry,
                                  static_cast<GdkWindowHints>(hints));
}

void Window::apply_functions() {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window.get()));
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

GtkWidget* Window::overlay() {
    if (m_overlay)
        return m_overlay;
    // The container keeps its place under the overlay: the window's first web
    // view still fills the client area, and further ones float above it.
    GtkWidget* window = GTK_WIDGET(m_window.get());
    auto container = retain_gobject(m_container);
    gtk_container_remove(GTK_CONTAINER(window), m_container);
    m_overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(m_overlay), m_container);
    gtk_container_add(GTK_CONTAINER(window), m_overlay);
    gtk_widget_show(m_overlay);
    return m_overlay;
}

gboolean Window::on_delete(GtkWidget*, GdkEvent*, gpointer self) noexcept {
    // The window manager's close becomes a close request; the toolkit's own
    // handling (destroying at once) never runs.
    static_cast<Window*>(self)->request_close();
    return TRUE;
}

void Window::on_destroy(GtkWidget*, gpointer self) noexcept {
    auto* window = static_cast<Window*>(self);
    if (window->m_destroyed)
        return;
    window->m_destroyed = true;
    // Keep this object alive until the handler returns: the registry may hold
    // the last reference.
    auto keep_alive = window->shared_from_this();
    window->m_application.window_destroyed(window->m_label);
}

gboolean Window::on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self) noexcept {
    auto* window = static_cast<Window*>(self);
    int scale = gtk_widget_get_scale_factor(widget);
    int width = event->width * scale, height = event->height * scale;
    int x = event->x * scale, y = event->y * scale;
    if (width != window->m_last_width || height != window->m_last_height) {
        window->m_last_width = width;
        window->m_last_height = height;
        window->m_application.emit_window_event(window->m_label,
                                                window_events::Resized{width, height});
    }
    if (x != window->m_last_x || y != window->m_last_y) {
        window->m_last_x = x;
        window->m_last_y = y;
        window->m_application.emit_window_event(window->m_label, window_events::Moved{x, y});
    }
    return FALSE;
}

gboolean Window::on_focus_change(GtkWidget*, GdkEventFocus* event, gpointer self) noexcept {
    auto* window = static_cast<Window*>(self);
    window->m_application.emit_window_event(window->m_label,
                                            window_events::Focused{event->in != 0});
    return FALSE;
}

void Window::on_scale_factor(GObject* object, GParamSpec*, gpointer self) noexcept {
    auto* window = static_cast<Window*>(self);
    GtkWidget* widget = GTK_WIDGET(object);
    int scale = gtk_widget_get_scale_factor(widget);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    window->m_application.emit_window_event(
        window->m_label, window_events::ScaleFactorChanged{static_cast<double>(scale),
                                                           width * scale, height * scale});
}

} // namespace veyra
