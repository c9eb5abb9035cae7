#pragma once

#include "access/core/image.h"
#include "access/core/physical_geometry.h"
#include "access/core/window_values.h"
#include "access/families/application_windows.h"
#include "shell/core/result.h"
#include "shell/core/window_definition.h"

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace veyra {

// What one window can do and tell, by role; every call comes on the main
// thread. Sizes and positions it answers are in physical pixels.

// Where the window is and how large.
class WindowGeometry {
public:
    virtual ~WindowGeometry() = default;
    virtual PhysicalPosition inner_position() = 0;
    virtual PhysicalPosition outer_position() = 0;
    virtual PhysicalSize inner_size() = 0;
    virtual PhysicalSize outer_size() = 0;
    virtual double scale_factor() = 0;
    virtual void set_size(const SizeValue& size) = 0;
    virtual void set_position(const PositionValue& position) = 0;
    virtual void set_min_size(const std::optional<SizeValue>& size) = 0;
    virtual void set_max_size(const std::optional<SizeValue>& size) = 0;
    virtual void set_size_constraints(const SizeConstraints& constraints) = 0;
    virtual void center() = 0;
};

// Maximized, minimized, full screen, focused, shown, and the window's life.
class WindowState {
public:
    virtual ~WindowState() = default;
    virtual bool is_maximized() = 0;
    virtual bool is_minimized() = 0;
    virtual bool is_fullscreen() = 0;
    virtual bool is_focused() = 0;
    virtual bool is_visible() = 0;
    virtual bool is_enabled() = 0;
    virtual void set_maximized(bool on) = 0;
    // Maximizes a restored window and restores a maximized one; the menus'
    // maximize item goes through the same toggle.
    virtual void toggle_maximize() = 0;
    virtual void minimize() = 0;
    virtual void unminimize() = 0;
    virtual void set_fullscreen(bool on) = 0;
    // Full screen on the monitor of that index; none leaves full screen.
    virtual Status set_fullscreen_on_monitor(std::optional<int> monitor) = 0;
    virtual void set_enabled(bool on) = 0;
    virtual void set_focus() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Asks the window's observers first, which may veto the close.
    virtual void close() = 0;
    virtual void destroy() = 0;
};

// The frame and the functions the window manager offers.
class WindowDecoration {
public:
    virtual ~WindowDecoration() = default;
    virtual bool is_decorated() = 0;
    virtual bool is_resizable() = 0;
    virtual bool is_closable() = 0;
    virtual bool is_maximizable() = 0;
    virtual bool is_minimizable() = 0;
    virtual void set_decorations(bool on) = 0;
    virtual void set_resizable(bool on) = 0;
    virtual void set_closable(bool on) = 0;
    virtual void set_maximizable(bool on) = 0;
    virtual void set_minimizable(bool on) = 0;
};

// What the window shows of itself: title, theme, icon, background.
class WindowAppearance {
public:
    virtual ~WindowAppearance() = default;
    virtual void set_title(const std::string& title) = 0;
    virtual std::string title() = 0;
    virtual Theme theme() = 0;
    // None follows the desktop.
    virtual void set_theme(std::optional<Theme> theme) = 0;
    virtual void set_icon(const Image& icon) = 0;
    // None takes the theme's background again.
    virtual void set_background_color(const std::optional<RgbaColor>& color) = 0;
};

// The pointer over the window, and drags that the window manager takes over.
class WindowPointer {
public:
    virtual ~WindowPointer() = default;
    virtual Result<PhysicalPosition> cursor_position() = 0;
    virtual void set_cursor_icon(const std::string& css_name) = 0;
    virtual void set_cursor_visible(bool on) = 0;
    virtual Status set_cursor_position(const PositionValue& position) = 0;
    virtual Status set_cursor_grab(bool on) = 0;
    virtual void set_ignore_cursor_events(bool on) = 0;
    virtual void start_dragging() = 0;
    virtual void start_resize_dragging(ResizeDirection direction) = 0;
};

// The desktop around the window: its monitors, stacking, workspaces,
// taskbar and launcher.
class WindowDesktop {
public:
    virtual ~WindowDesktop() = default;
    virtual std::vector<MonitorValue> available_monitors() = 0;
    virtual std::optional<MonitorValue> current_monitor() = 0;
    virtual std::optional<MonitorValue> primary_monitor() = 0;
    // The monitor holding the point, given in physical pixels.
    virtual std::optional<MonitorValue> monitor_from_point(double x, double y) = 0;
    virtual bool is_always_on_top() = 0;
    virtual void set_always_on_top(bool on) = 0;
    virtual void set_always_on_bottom(bool on) = 0;
    virtual void set_visible_on_all_workspaces(bool on) = 0;
    virtual void set_skip_taskbar(bool on) = 0;
    virtual void set_focusable(bool on) = 0;
    virtual void request_user_attention(Attention attention) = 0;
    virtual Status set_progress_bar(const LauncherProgress& progress) = 0;
    virtual Status set_badge_count(std::optional<long long> count) = 0;
};

// One window, by role. The toolkit's windows fill every role; a test's fake
// fills the roles its test uses, and a command on a role left empty finds no
// window.
struct WindowRoles {
    std::shared_ptr<WindowGeometry> geometry;
    std::shared_ptr<WindowState> state;
    std::shared_ptr<WindowDecoration> decoration;
    std::shared_ptr<WindowAppearance> appearance;
    std::shared_ptr<WindowPointer> pointer;
    std::shared_ptr<WindowDesktop> desktop;

    // Every role played by one object.
    template <typename Window> static WindowRoles all_of(const std::shared_ptr<Window>& window) {
        return {window, window, window, window, window, window};
    }

    template <typename Role> const std::shared_ptr<Role>& role() const {
        return std::get<const std::shared_ptr<Role>&>(
            std::tie(geometry, state, decoration, appearance, pointer, desktop));
    }
};

// What the window family needs beyond one window.
class WindowShell : public ApplicationWindows {
public:
    // The window of the label; `window_not_found` when there is none.
    virtual Result<WindowRoles> find_window(const std::string& label) = 0;
    // The labels of every window.
    virtual std::vector<std::string> all_windows() = 0;
};

} // namespace veyra
