/*
 * Adapts one application window to the window family's roles on GTK. WindowOnScreen implements the
 * geometry, state, decoration, appearance, pointer and desktop interfaces over a shared Window and
 * its GtkWindow, and window_on_screen hands out one instance as all roles at once. Positions and
 * sizes cross this boundary in physical pixels and are converted with the widget's integer scale
 * factor, while the GTK and GDK calls work in logical pixels. The helpers fall back to GtkWindow
 * queries or the display's first monitor when the widget has no GdkWindow yet. Launcher progress
 * and badge updates go through send_launcher_update with the application.
 */
#include "access/gtk/window_on_screen.h"

#include "access/gtk/launcher_entry.h"
#include "shell/gtk/application.h"
#include "shell/gtk/pixbuf.h"
#include "shell/gtk/web_view.h"
#include "shell/gtk/window.h"

#include <algorithm>
#include <gtk/gtk.h>
#include <iterator>

namespace veyra {
namespace {

GtkWindow* gtk_of(Window& window) {
    return window.gtk_window();
}
GtkWidget* widget_of(Window& window) {
    return GTK_WIDGET(window.gtk_window());
}
int scale_of(Window& window) {
    return gtk_widget_get_scale_factor(widget_of(window));
}
// Before the widget has a GdkWindow there is no state, so an empty state is returned, which reads
// as neither minimized nor fullscreen.
GdkWindowState state_of(Window& window) {
    GdkWindow* gdk_window = gtk_widget_get_window(widget_of(window));
    return gdk_window ? gdk_window_get_state(gdk_window) : static_cast<GdkWindowState>(0);
}

// Builds a MonitorValue by multiplying the monitor's logical geometry and work area by its scale;
// e.g. a 1920x1080 geometry at scale 2 gives a size of 3840x2160. A null monitor gives nullopt.
std::optional<MonitorValue> monitor_value(GdkMonitor* monitor) {
    if (!monitor)
        return std::nullopt;
    int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry, workarea;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &workarea);
    const char* model = gdk_monitor_get_model(monitor);
    MonitorValue value;
    // The model is copied only when it is valid UTF-8; otherwise the name keeps its default.
    if (model && g_utf8_validate(model, -1, nullptr))
        value.name = model;
    value.size = {geometry.width * scale, geometry.height * scale};
    value.position = {geometry.x * scale, geometry.y * scale};
    value.work_area_size = {workarea.width * scale, workarea.height * scale};
    value.work_area_position = {workarea.x * scale, workarea.y * scale};
    value.scale_factor = static_cast<double>(scale);
    return value;
}

GdkDisplay* display_of(Window& window) {
    return gtk_widget_get_display(widget_of(window));
}

// With a GdkWindow, GDK picks the monitor the window is on. Before that, the display's first
// monitor is used, or null when the display has none.
GdkMonitor* current_monitor(Window& window) {
    GdkWindow* gdk_window = gtk_widget_get_window(widget_of(window));
    GdkDisplay* display = display_of(window);
    if (gdk_window)
        return gdk_display_get_monitor_at_window(display, gdk_window);
    return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

GdkMonitor* primary_monitor(Window& window) {
    GdkDisplay* display = display_of(window);
    if (GdkMonitor* primary = gdk_display_get_primary_monitor(display))
        return primary;
    // Displays without a primary monitor (a bare X server) have a first one.
    return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

// The pointer of the display's default seat, or null when there is no seat. Callers turn null into
// an error, or into a drag starting at 0,0.
GdkDevice* pointer_of(Window& window) {
    GdkSeat* seat = gdk_display_get_default_seat(display_of(window));
    return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

// The client area's origin on the screen, in logical pixels.
std::pair<int, int> inner_origin(Window& window) {
    int x = 0, y = 0;
    // Without a GdkWindow, the position GTK keeps for the window is used instead.
    if (GdkWindow* gdk_window = gtk_widget_get_window(widget_of(window)))
        gdk_window_get_origin(gdk_window, &x, &y);
    else
        gtk_window_get_position(gtk_of(window), &x, &y);
    return {x, y};
}

// The outer frame, decorations included, from GDK's frame extents. Before realization, the
// GtkWindow's position and size are used instead.
GdkRectangle outer_frame(Window& window) {
    GdkRectangle frame{0, 0, 0, 0};
    if (GdkWindow* gdk_window = gtk_widget_get_window(widget_of(window)))
        gdk_window_get_frame_extents(gdk_window, &frame);
    else {
        gtk_window_get_position(gtk_of(window), &frame.x, &frame.y);
        gtk_window_get_size(gtk_of(window), &frame.width, &frame.height);
    }
    return frame;
}

// gtk_get_current_event_time returns 0 when no event is being handled, and GDK_CURRENT_TIME is
// sent in that case.
guint32 event_time() {
    guint32 time = gtk_get_current_event_time();
    return time ? time : GDK_CURRENT_TIME;
}

// Where the pointer is, in the window's coordinates and on the screen
// (logical pixels), for drags that the window manager takes over.
void begin_drag(Window& window, std::function<void(int root_x, int root_y)> begin) {
    // The coordinates are the pointer's screen position; without a pointer the drag begins at 0,0.
    int x = 0, y = 0;
    if (GdkDevice* pointer = pointer_of(window))
        gdk_device_get_position(pointer, nullptr, &x, &y);
    begin(x, y);
}

GdkWindowEdge edge_of(ResizeDirection direction) {
    // In the order of ResizeDirection.
    constexpr GdkWindowEdge edges[] = {GDK_WINDOW_EDGE_EAST,       GDK_WINDOW_EDGE_NORTH,
                                       GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_NORTH_WEST,
                                       GDK_WINDOW_EDGE_SOUTH,      GDK_WINDOW_EDGE_SOUTH_EAST,
                                       GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_WEST};
    // Ties the table length to the last enumerator, so adding a direction without an edge fails to
    // compile.
    static_assert(std::size(edges) == static_cast<std::size_t>(ResizeDirection::west) + 1);
    return edges[static_cast<std::size_t>(direction)];
}

// Turns an optional physical size into a logical bound at the window's scale; no size means no
// bound.
Window::SizeBound logical_bound(Window& window, const std::optional<SizeValue>& size) {
    return size ? Window::SizeBound(size->logical(scale_of(window))) : std::nullopt;
}

// One window of the application, in every role.
class WindowOnScreen final : public WindowGeometry,
                             public WindowState,
                             public WindowDecoration,
                             public WindowAppearance,
                             public WindowPointer,
                             public WindowDesktop {
public:
    // The Window is shared and lives as long as any role holds this adapter. The Application is
    // held by reference and must outlive it.
    WindowOnScreen(Application& application, std::shared_ptr<Window> window)
        : m_application(application), m_window(std::move(window)) {}

    // Geometry, in physical pixels.
    PhysicalPosition inner_position() override {
        // The logical origin is multiplied by the scale; e.g. origin 100,50 at scale 2 gives
        // 200,100.
        auto [x, y] = inner_origin(window());
        int scale = scale_of(window());
        return {x * scale, y * scale};
    }
    PhysicalPosition outer_position() override {
        GdkRectangle frame = outer_frame(window());
        int scale = scale_of(window());
        return {frame.x * scale, frame.y * scale};
    }
    PhysicalSize inner_size() override {
        auto [width, height] = window().inner_size();
        return {width, height};
    }
    PhysicalSize outer_size() override {
        GdkRectangle frame = outer_frame(window());
        int scale = scale_of(window());
        return {frame.width * scale, frame.height * scale};
    }
    double scale_factor() override { return static_cast<double>(scale_of(window())); }
    void set_size(const SizeValue& size) override {
        auto [width, height] = size.logical(scale_of(window()));
        // Each side is clamped to at least 1, because gtk_window_resize rejects a zero size; e.g.
        // 0x600 becomes 1x600.
        gtk_window_resize(gtk(), std::max(width, 1), std::max(height, 1));
    }
    void set_position(const PositionValue& position) override {
        auto [x, y] = position.logical(scale_of(window()));
        window().move_to(x, y);
    }
    // Only the minimum changes; the current maximum is read back and passed again so it is kept.
    void set_min_size(const std::optional<SizeValue>& size) override {
        window().set_size_bounds(logical_bound(window(), size), window().max_size());
    }
    // Only the maximum changes; the current minimum is passed again unchanged.
    void set_max_size(const std::optional<SizeValue>& size) override {
        window().set_size_bounds(window().min_size(), logical_bound(window(), size));
    }
    void set_size_constraints(const SizeConstraints& constraints) override {
        // An axis pair becomes a bound only when at least one side is given. A missing side takes
        // the fallback: 0 for minimums and G_MAXSHORT for maximums. Fractions are truncated; e.g.
        // min_width 300.7 alone gives a minimum of 300x0.
        auto pair = [](std::optional<double> a, std::optional<double> b,
                       int fallback) -> Window::SizeBound {
            if (!a && !b)
                return std::nullopt;
            return std::pair{a ? static_cast<int>(*a) : fallback,
                             b ? static_cast<int>(*b) : fallback};
        };
        window().set_size_bounds(pair(constraints.min_width, constraints.min_height, 0),
                                 pair(constraints.max_width, constraints.max_height, G_MAXSHORT));
    }
    // Centres the outer frame in the work area of the window's monitor; e.g. a work area at 0,0 of
    // 1920x1040 and an 800x600 frame give 560,220. Nothing moves when there is no monitor.
    void center() override {
        GdkMonitor* monitor = veyra::current_monitor(window());
        if (!monitor)
            return;
        GdkRectangle area, frame = outer_frame(window());
        gdk_monitor_get_workarea(monitor, &area);
        window().move_to(area.x + (area.width - frame.width) / 2,
                         area.y + (area.height - frame.height) / 2);
    }

    // States and life.
    bool is_maximized() override { return gtk_window_is_maximized(gtk()); }
    // Minimized and fullscreen are read from the GDK window state, so both are false before
    // realization.
    bool is_minimized() override { return (state_of(window()) & GDK_WINDOW_STATE_ICONIFIED) != 0; }
    bool is_fullscreen() override {
        return (state_of(window()) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    }
    bool is_focused() override { return gtk_window_is_active(gtk()); }
    bool is_visible() override { return gtk_widget_get_visible(widget()); }
    bool is_enabled() override { return gtk_widget_get_sensitive(widget()); }
    void set_maximized(bool on) override { window().set_maximized(on); }
    void toggle_maximize() override { window().toggle_maximized(); }
    void minimize() override { gtk_window_iconify(gtk()); }
    void unminimize() override { gtk_window_deiconify(gtk()); }
    void set_fullscreen(bool on) override { window().set_fullscreen(on); }
    // No monitor leaves fullscreen. An index outside 0 to n-1 of the display's monitors is an
    // error and leaves the window unchanged.
    Status set_fullscreen_on_monitor(std::optional<int> monitor) override {
        if (!monitor) {
            window().set_fullscreen(false);
            return {};
        }
        if (*monitor < 0 || *monitor >= gdk_display_get_n_monitors(display_of(window())))
            return Error{"monitor not found"};
        window().set_fullscreen_on_monitor(*monitor);
        return {};
    }
    void set_enabled(bool on) override { gtk_widget_set_sensitive(widget(), on); }
    // Presents the window with the triggering event's timestamp, if any.
    void set_focus() override { gtk_window_present_with_time(gtk(), event_time()); }
    void show() override { window().show(); }
    void hide() override { window().hide(); }
    // close goes through request_close, while destroy calls Window::close directly.
    void close() override { window().request_close(); }
    void destroy() override { window().close(); }

    // The frame.
    bool is_decorated() override { return gtk_window_get_decorated(gtk()); }
    bool is_resizable() override { return gtk_window_get_resizable(gtk()); }
    bool is_closable() override { return gtk_window_get_deletable(gtk()); }
    bool is_maximizable() override { return window().maximizable(); }
    bool is_minimizable() override { return window().minimizable(); }
    void set_decorations(bool on) override { window().set_decorated(on); }
    void set_resizable(bool on) override { window().set_resizable(on); }
    void set_closable(bool on) override { window().set_closable(on); }
    void set_maximizable(bool on) override { window().set_maximizable(on); }
    void set_minimizable(bool on) override { window().set_minimizable(on); }

    // What the window shows of itself.
    void set_title(const std::string& title) override { window().set_title(title); }
    std::string title() override {
        // GTK returns null when no title is set, and that reads as an empty string.
        const char* title = gtk_window_get_title(gtk());
        return title ? title : "";
    }
    Theme theme() override { return m_application.effective_theme(window()); }
    void set_theme(std::optional<Theme> theme) override {
        m_application.set_window_theme(window(), theme);
    }
    void set_icon(const Image& icon) override {
        // The icon changes only when the RGBA bytes convert to a pixbuf; otherwise the call has no
        // effect.
        if (auto pixbuf =
                pixbuf_from_rgba(icon.rgba.data(), icon.rgba.size(), icon.width, icon.height))
            window().set_icon(pixbuf.get());
    }
    void set_background_color(const std::optional<RgbaColor>& color) override {
        window().set_background_color(color);
    }

    // The pointer.
    Result<PhysicalPosition> cursor_position() override {
        GdkDevice* pointer = pointer_of(window());
        if (!pointer)
            return Error{"no pointer device"};
        int x = 0, y = 0;
        // Takes the pointer's screen position in logical pixels and scales it to physical ones. It
        // is an error when there is no pointer.
        gdk_device_get_position(pointer, nullptr, &x, &y);
        int scale = scale_of(window());
        return PhysicalPosition{x * scale, y * scale};
    }
    void set_cursor_icon(const std::string& css_name) override {
        window().set_cursor_name(css_name);
    }
    void set_cursor_visible(bool on) override { window().set_cursor_visible(on); }
    Status set_cursor_position(const PositionValue& position) override {
        GdkDevice* pointer = pointer_of(window());
        if (!pointer)
            return Error{"no pointer device"};
        // The target is relative to the client area: it is converted to logical pixels and offset
        // by the inner origin; e.g. 200,100 at scale 2 over origin 10,20 warps to 110,70.
        auto [x, y] = position.logical(scale_of(window()));
        auto [origin_x, origin_y] = inner_origin(window());
        gdk_device_warp(pointer, gtk_window_get_screen(gtk()), origin_x + x, origin_y + y);
        return {};
    }
    Status set_cursor_grab(bool on) override {
        GdkSeat* seat = gdk_display_get_default_seat(display_of(window()));
        GdkWindow* gdk_window = gtk_widget_get_window(widget());
        // Releasing always succeeds. Grabbing needs a seat and a GdkWindow, takes all pointing
        // devices with owner events on, and otherwise fails with an error.
        if (!on) {
            if (seat)
                gdk_seat_ungrab(seat);
            return {};
        }
        if (!seat || !gdk_window ||
            gdk_seat_grab(seat, gdk_window, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr,
                          nullptr, nullptr, nullptr) != GDK_GRAB_SUCCESS)
            return Error{"the cursor cannot be grabbed"};
        return {};
    }
    void set_ignore_cursor_events(bool on) override { window().set_ignore_cursor_events(on); }
    void start_dragging() override {
        begin_drag(window(), [this](int x, int y) {
            // Button 1 and the pointer's position from begin_drag hand the move to the window
            // manager.
            gtk_window_begin_move_drag(gtk(), 1, x, y, event_time());
        });
    }
    void start_resize_dragging(ResizeDirection direction) override {
        begin_drag(window(), [this, direction](int x, int y) {
            // Works like start_dragging, with the grabbed edge taken from the direction.
            gtk_window_begin_resize_drag(gtk(), edge_of(direction), 1, x, y, event_time());
        });
    }

    // The desktop around the window.
    std::vector<MonitorValue> available_monitors() override {
        GdkDisplay* display = display_of(window());
        std::vector<MonitorValue> monitors;
        // Null monitors are skipped.
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
            if (auto monitor = monitor_value(gdk_display_get_monitor(display, i)))
                monitors.push_back(std::move(*monitor));
        return monitors;
    }
    std::optional<MonitorValue> current_monitor() override {
        return monitor_value(veyra::current_monitor(window()));
    }
    std::optional<MonitorValue> primary_monitor() override {
        return monitor_value(veyra::primary_monitor(window()));
    }
    std::optional<MonitorValue> monitor_from_point(double x, double y) override {
        // The point is in physical pixels; monitors compare in their own.
        GdkDisplay* display = display_of(window());
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
            GdkMonitor* monitor = gdk_display_get_monitor(display, i);
            int scale = gdk_monitor_get_scale_factor(monitor);
            GdkRectangle geometry;
            gdk_monitor_get_geometry(monitor, &geometry);
            // Dividing by each monitor's own scale puts the point in that monitor's logical space;
            // e.g. 3000,500 at scale 2 is 1500,250, inside a 1920x1080 monitor at 0,0. The first
            // match wins, and the right and bottom edges are excluded.
            double px = x / scale, py = y / scale;
            if (px >= geometry.x && px < geometry.x + geometry.width && py >= geometry.y &&
                py < geometry.y + geometry.height)
                return monitor_value(monitor);
        }
        return std::nullopt;
    }
    bool is_always_on_top() override { return window().always_on_top(); }
    void set_always_on_top(bool on) override { window().set_always_on_top(on); }
    void set_always_on_bottom(bool on) override { window().set_always_on_bottom(on); }
    void set_visible_on_all_workspaces(bool on) override {
        window().set_visible_on_all_workspaces(on);
    }
    void set_skip_taskbar(bool on) override { window().set_skip_taskbar(on); }
    void set_focusable(bool on) override { window().set_focusable(on); }
    void request_user_attention(Attention attention) override {
        // Any attention other than none sets the urgency hint; none clears it.
        gtk_window_set_urgency_hint(gtk(), attention != Attention::none);
    }
    Status set_progress_bar(const LauncherProgress& progress) override {
        LauncherUpdate update;
        // Visibility and fraction go to the launcher entry unchanged.
        update.progress_visible = progress.visible;
        update.progress = progress.fraction;
        return launcher_update(update);
    }
    Status set_badge_count(std::optional<long long> count) override {
        LauncherUpdate update;
        // The badge shows only for a nonzero count; nullopt and 0 both hide it and send a count of
        // 0.
        update.count_visible = count.has_value() && *count != 0;
        update.count = count.value_or(0);
        return launcher_update(update);
    }

private:
    Window& window() { return *m_window; }
    GtkWindow* gtk() { return gtk_of(window()); }
    GtkWidget* widget() { return widget_of(window()); }
    Status launcher_update(const LauncherUpdate& update) {
        // Passes on the error from send_launcher_update, or an empty status on success.
        VEYRA_RETURN_IF_ERROR(send_launcher_update(m_application, update));
        return {};
    }

    Application& m_application;
    std::shared_ptr<Window> m_window;
};

} // namespace

WindowRoles window_on_screen(Application& application, std::shared_ptr<Window> window) {
    // All roles share one WindowOnScreen, so they act on the same window and application.
    return WindowRoles::all_of(std::make_shared<WindowOnScreen>(application, std::move(window)));
}

} // namespace veyra
