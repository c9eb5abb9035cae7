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
