#pragma once

#include "access/core/image.h"
#include "access/core/physical_geometry.h"
#include "access/core/window_values.h"
#include "shell/core/result.h"
#include "shell/core/window_definition.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veyra {

// What one window can do and tell. Every call comes on the main thread.
class WindowOperations {
public:
    virtual ~WindowOperations() = default;

    // Monitors and the pointer.
    virtual std::vector<MonitorValue> available_monitors() = 0;
    virtual std::optional<MonitorValue> current_monitor() = 0;
    virtual std::optional<MonitorValue> primary_monitor() = 0;
    // The monitor holding the point, given in physical pixels.
    virtual std::optional<MonitorValue> monitor_from_point(double x, double y) = 0;
    virtual Result<PhysicalPosition> cursor_position() = 0;

    // Geometry.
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

    // States.
    virtual bool is_maximized() = 0;
    virtual bool is_minimized() = 0;
    virtual bool is_fullscreen() = 0;
    virtual bool is_focused() = 0;
    virtual bool is_decorated() = 0;
    virtual bool is_resizable() = 0;
    virtual bool is_closable() = 0;
    virtual bool is_maximizable() = 0;
    virtual bool is_minimizable() = 0;
    virtual bool is_visible() = 0;
    virtual bool is_enabled() = 0;
    virtual bool is_always_on_top() = 0;

    virtual void set_maximized(bool on) = 0;
    // Maximizes a restored window and restores a maximized one; the menus'
    // maximize item goes through the same toggle.
    virtual void toggle_maximize() = 0;
    virtual void minimize() = 0;
    virtual void unminimize() = 0;
    virtual void set_fullscreen(bool on) = 0;
    // Full screen on the monitor of that index; none leaves full screen.
    virtual Status set_fullscreen_on_monitor(std::optional<int> monitor) = 0;
    virtual void set_decorations(bool on) = 0;
    virtual void set_resizable(bool on) = 0;
    virtual void set_closable(bool on) = 0;
    virtual void set_maximizable(bool on) = 0;
    virtual void set_minimizable(bool on) = 0;
    virtual void set_always_on_top(bool on) = 0;
    virtual void set_always_on_bottom(bool on) = 0;
    virtual void set_visible_on_all_workspaces(bool on) = 0;
    virtual void set_skip_taskbar(bool on) = 0;
    virtual void set_focusable(bool on) = 0;
    virtual void set_enabled(bool on) = 0;
    virtual void set_focus() = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual std::string title() = 0;
    virtual Theme theme() = 0;
    // None follows the desktop.
    virtual void set_theme(std::optional<Theme> theme) = 0;

    // Visibility and life.
    virtual void show() = 0;
    virtual void hide() = 0;
    // Asks the window's observers first, which may veto the close.
    virtual void close() = 0;
    virtual void destroy() = 0;

    // The pointer.
    virtual void set_cursor_icon(const std::string& css_name) = 0;
    virtual void set_cursor_visible(bool on) = 0;
    virtual Status set_cursor_position(const PositionValue& position) = 0;
    virtual Status set_cursor_grab(bool on) = 0;
    virtual void set_ignore_cursor_events(bool on) = 0;
    virtual void start_dragging() = 0;
    virtual void start_resize_dragging(ResizeDirection direction) = 0;

    // The desktop around the window.
    virtual void request_user_attention(Attention attention) = 0;
    virtual Status set_progress_bar(const LauncherProgress& progress) = 0;
    virtual Status set_badge_count(std::optional<long long> count) = 0;
    virtual void set_icon(const Image& icon) = 0;
    virtual void set_background_color(const std::optional<RgbaColor>& color) = 0;
};

// What the window family needs beyond one window.
class WindowShell {
public:
    virtual ~WindowShell() = default;

    // The window of the label; "window not found" when there is none.
    virtual Result<std::shared_ptr<WindowOperations>> find_window(const std::string& label) = 0;
    // The label of the window holding the web view; a label that names no
    // web view is taken as a window's.
    virtual std::string window_of_webview(const std::string& webview_label) = 0;
    virtual std::vector<std::string> window_labels() = 0;
    // Builds a window with its web view.
    virtual Status create_window(WindowDefinition definition) = 0;
};

} // namespace veyra
