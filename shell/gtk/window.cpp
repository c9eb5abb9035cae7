/*
 * Wraps a GTK toplevel and reports its signals to the application under the window's label.
 * Maximize and fullscreen requests are recorded in RequestedState before they go to the toolkit.
 * State reports are fed back to RequestedState, and after the next painted frame on_frame_drawn
 * asks again for any state that frame_drawn returns. The first extra web view swaps in an overlay
 * above the container, and each child is positioned from its WebView's placement. On destroy the
 * window marks itself gone and tells the application.
 */
#include "shell/gtk/window.h"

#include "shell/gtk/application.h"
#include "shell/gtk/web_view.h"

namespace veyra {

Window::Window(Application& application, std::string label, GtkWindow* window, GtkWidget* container,
               std::optional<Theme> explicit_theme)
    : m_application(application), m_label(std::move(label)), m_window(retain_gobject(window)),
      m_container(container), m_explicit_theme(explicit_theme) {}

// This includes the after-paint handler on the frame clock, so no signal can reach a freed Window.
Window::~Window() {
    if (m_window)
        g_signal_handlers_disconnect_by_data(m_window.get(), this);
    if (m_frame_clock)
        g_signal_handlers_disconnect_by_data(m_frame_clock.get(), this);
}

void Window::connect_signals() {
    GtkWidget* widget = GTK_WIDGET(m_window.get());
    g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus_change), this);
    g_signal_connect(widget, "focus-out-event", G_CALLBACK(on_focus_change), this);
    g_signal_connect(widget, "notify::scale-factor", G_CALLBACK(on_scale_factor), this);
    g_signal_connect(widget, "window-state-event", G_CALLBACK(on_state_change), this);
}

void Window::set_maximized(bool on) {
    // The request is recorded before it is sent, so the state report that follows can be compared
    // with it.
    m_maximized.requested(on);
    ask_maximized(on);
}

void Window::ask_maximized(bool on) {
    (on ? gtk_window_maximize : gtk_window_unmaximize)(m_window.get());
}

void Window::set_fullscreen(bool on) {
    m_fullscreen.requested(on);
    ask_fullscreen(on);
}

void Window::ask_fullscreen(bool on) {
    (on ? gtk_window_fullscreen : gtk_window_unfullscreen)(m_window.get());
}

void Window::set_fullscreen_on_monitor(int monitor) {
    // A repeated request from on_frame_drawn goes through ask_fullscreen, which does not name the
    // monitor.
    m_fullscreen.requested(true);
    gtk_window_fullscreen_on_monitor(m_window.get(), gtk_window_get_screen(m_window.get()),
                                     monitor);
}

void Window::toggle_maximized() {
    set_maximized(!m_maximized.expected(gtk_window_is_maximized(m_window.get())));
}

void Window::toggle_fullscreen() {
    set_fullscreen(!m_fullscreen.expected(is_fullscreen()));
}

GdkWindow* Window::gdk_window() const {
    return gtk_widget_get_window(GTK_WIDGET(m_window.get()));
}

bool Window::is_fullscreen() const {
    GdkWindow* window = gdk_window();
    // Before the window is realized there is no GdkWindow, and the answer is false.
    return window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

std::pair<int, int> Window::inner_size() const {
    int width = 0, height = 0;
    gtk_window_get_size(m_window.get(), &width, &height);
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(m_window.get()));
    // Example: a logical size of 800x600 at scale 2 gives 1600x1200.
    return {width * scale, height * scale};
}

void Window::request_close() {
    window_events::CloseRequested request;
    m_application.emit_window_event(m_label, request);
    // Observers may veto through request.reply; when none did, the window is destroyed.
    if (!request.reply.vetoed())
        close();
}

void Window::close() {
    // After destruction the widget is gone, so a second close does nothing.
    if (!m_destroyed)
        gtk_widget_destroy(GTK_WIDGET(m_window.get()));
}

GtkWidget* Window::overlay() {
    if (m_overlay)
        return m_overlay;
    // The container keeps its place under the overlay: the window's first web
    // view still fills the client area, and further ones float above it.
    GtkWidget* window = GTK_WIDGET(m_window.get());
    // The extra reference keeps the container alive between its removal from the window and its
    // addition to the overlay, because the removal drops the window's reference to it.
    auto container = retain_gobject(m_container);
    gtk_container_remove(GTK_CONTAINER(window), m_container);
    m_overlay = gtk_overlay_new();
    // No user data is passed; the handler finds each child's WebView through from_view.
    g_signal_connect(m_overlay, "get-child-position", G_CALLBACK(on_child_position), nullptr);
    gtk_container_add(GTK_CONTAINER(m_overlay), m_container);
    gtk_container_add(GTK_CONTAINER(window), m_overlay);
    gtk_widget_show(m_overlay);
    return m_overlay;
}

gboolean Window::on_child_position(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation,
                                   gpointer) noexcept {
    // Children that are not web views, and views with no WebView, get the overlay's default
    // placement.
    if (!WEBKIT_IS_WEB_VIEW(child))
        return FALSE;
    WebView* webview = WebView::from_view(WEBKIT_WEB_VIEW(child));
    if (!webview)
        return FALSE;
    // A web view without a width or height fills the rest of the window in
    // that direction.
    const WebViewPlacement& placement = webview->placement();
    GtkAllocation whole;
    gtk_widget_get_allocation(GTK_WIDGET(overlay), &whole);
    allocation->x = static_cast<int>(placement.x);
    allocation->y = static_cast<int>(placement.y);
    // Example: an overlay 800 wide, with x at 100 and no width, gives a width of 700. The max
    // keeps the width at least 1 even when x lies past the right edge.
    allocation->width = std::max(1, placement.width ? static_cast<int>(*placement.width)
                                                    : whole.width - allocation->x);
    allocation->height = std::max(1, placement.height ? static_cast<int>(*placement.height)
                                                      : whole.height - allocation->y);
    return TRUE;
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
    // Set before the application is told, so close and on_frame_drawn stop acting on a widget that
    // is being torn down.
    window->m_destroyed = true;
    // Keep this object alive until the handler returns: the registry may hold
    // the last reference.
    auto keep_alive = window->shared_from_this();
    window->m_application.window_destroyed(window->m_label);
}

gboolean Window::on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self) noexcept {
    auto* window = static_cast<Window*>(self);
    // Event positions are logical; multiplying by the scale makes them physical, like inner_size.
    int scale = gtk_widget_get_scale_factor(widget);
    // The event's size is the toolkit window's, which holds the title bar
    // and shadow margins when the decorations are drawn by the client; the
    // size reported is the inner one.
    auto [width, height] = window->inner_size();
    int x = event->x * scale, y = event->y * scale;
    // Resized and Moved are sent only when a value changed. The starting values -1 and INT32_MIN
    // make the first configure report both.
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
    // FALSE lets the toolkit handle the event as well.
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
    // The inner size is sent along with the scale because, in physical pixels, it changes with it.
    auto [width, height] = window->inner_size();
    window->m_application.emit_window_event(
        window->m_label,
        window_events::ScaleFactorChanged{static_cast<double>(scale), width, height});
}

gboolean Window::on_state_change(GtkWidget* widget, GdkEventWindowState* event,
                                 gpointer self) noexcept {
    auto* window = static_cast<Window*>(self);
    bool reported = false;
    if (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) {
        window->m_maximized.reported((event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0);
        reported = true;
    }
    if (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) {
        window->m_fullscreen.reported((event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
        reported = true;
    }
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    // Other state changes, or a widget with no frame clock yet, need no frame watch.
    if (!reported || !clock)
        return FALSE;
    // The handler is attached to each clock only once; when the widget's clock changes, the old
    // clock's handler is removed first.
    if (window->m_frame_clock.get() != clock) {
        if (window->m_frame_clock)
            g_signal_handlers_disconnect_by_data(window->m_frame_clock.get(), window);
        window->m_frame_clock = retain_gobject(clock);
        // After the toolkit's own handler, which commits the frame.
        g_signal_connect_after(clock, "after-paint", G_CALLBACK(on_frame_drawn), window);
    }
    // Asking for the after-paint phase makes the clock emit after-paint on its next frame.
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
    return FALSE;
}

void Window::on_frame_drawn(GdkFrameClock*, gpointer self) noexcept {
    auto* window = static_cast<Window*>(self);
    // The clock can still fire after destruction; the flag stops new toolkit requests then.
    if (window->m_destroyed)
        return;
    // A value returned by frame_drawn goes to the toolkit again without being recorded anew.
    if (auto again =
            window->m_maximized.frame_drawn(gtk_window_is_maximized(window->m_window.get())))
        window->ask_maximized(*again);
    if (auto again = window->m_fullscreen.frame_drawn(window->is_fullscreen()))
        window->ask_fullscreen(*again);
}

} // namespace veyra
