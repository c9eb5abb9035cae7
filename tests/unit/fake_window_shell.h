#pragma once

#include "access/families/window_operations.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace family_test {

using namespace veyra;

// A window that writes down what it was asked to change, as "operation
// value" lines, and answers its queries with defaults. It has every role but
// the desktop's.
class RecordingWindow final : public WindowGeometry,
                              public WindowState,
                              public WindowDecoration,
                              public WindowAppearance,
                              public WindowPointer {
public:
    // The calls vector is held by reference, so it must outlive the window. The title prefixes
    // every line and is what title() returns.
    explicit RecordingWindow(std::vector<std::string>& calls, std::string title)
        : m_calls(calls), m_title(std::move(title)) {}

    PhysicalPosition inner_position() override { return {}; }
    PhysicalPosition outer_position() override { return {}; }
    PhysicalSize inner_size() override { return {}; }
    PhysicalSize outer_size() override { return {}; }
    double scale_factor() override { return 1; }
    // Sizes are truncated to int. For example, logical 800.7 by 600 gives "home: set_size logical
    // 800x600".
    void set_size(const SizeValue& size) override {
        note("set_size", (size.unit == PixelUnit::physical ? "physical " : "logical ") +
                             std::to_string(int(size.width)) + "x" +
                             std::to_string(int(size.height)));
    }
    void set_position(const PositionValue&) override { note("set_position"); }
    void set_min_size(const std::optional<SizeValue>&) override { note("set_min_size"); }
    void set_max_size(const std::optional<SizeValue>&) override { note("set_max_size"); }
    void set_size_constraints(const SizeConstraints&) override { note("set_size_constraints"); }
    void center() override { note("center"); }

    bool is_maximized() override { return false; }
    bool is_minimized() override { return false; }
    bool is_fullscreen() override { return false; }
    bool is_focused() override { return false; }
    bool is_visible() override { return true; }
    bool is_enabled() override { return true; }
    void set_maximized(bool on) override { note("set_maximized", on); }
    void toggle_maximize() override { note("toggle_maximize"); }
    void minimize() override { note("minimize"); }
    void unminimize() override { note("unminimize"); }
    void set_fullscreen(bool on) override { note("set_fullscreen", on); }
    Status set_fullscreen_on_monitor(std::optional<int> monitor) override {
        // A missing monitor is written as "none", otherwise as its number.
        note("set_fullscreen_on_monitor", monitor ? std::to_string(*monitor) : "none");
        return {};
    }
    void set_enabled(bool on) override { note("set_enabled", on); }
    void set_focus() override { note("set_focus"); }
    void show() override { note("show"); }
    void hide() override { note("hide"); }
    void close() override { note("close"); }
    void destroy() override { note("destroy"); }

    bool is_decorated() override { return true; }
    // This query and is_maximizable read the public flags, but set_resizable and set_maximizable
    // only log and never change them.
    bool is_resizable() override { return resizable; }
    bool is_closable() override { return true; }
    bool is_maximizable() override { return maximizable; }
    bool is_minimizable() override { return true; }
    void set_decorations(bool on) override { note("set_decorations", on); }
    void set_resizable(bool on) override { note("set_resizable", on); }
    void set_closable(bool on) override { note("set_closable", on); }
    void set_maximizable(bool on) override { note("set_maximizable", on); }
    void set_minimizable(bool on) override { note("set_minimizable", on); }

    void set_title(const std::string& title) override { note("set_title", title); }
    std::string title() override { return m_title; }
    Theme theme() override { return Theme::light; }
    void set_theme(std::optional<Theme>) override { note("set_theme"); }
    void set_icon(const Image& icon) override {
        note("set_icon", std::to_string(icon.width) + "x" + std::to_string(icon.height));
    }
    void set_background_color(const std::optional<RgbaColor>&) override { note("set_background"); }

    // Cursor queries always succeed with the origin. The cursor position and grab setters succeed
    // without logging.
    Result<PhysicalPosition> cursor_position() override { return PhysicalPosition{}; }
    void set_cursor_icon(const std::string& name) override { note("set_cursor_icon", name); }
    void set_cursor_visible(bool on) override { note("set_cursor_visible", on); }
    Status set_cursor_position(const PositionValue&) override { return {}; }
    Status set_cursor_grab(bool) override { return {}; }
    void set_ignore_cursor_events(bool on) override { note("set_ignore_cursor_events", on); }
    void start_dragging() override { note("start_dragging"); }
    void start_resize_dragging(ResizeDirection) override { note("start_resize_dragging"); }

    bool maximizable = true;
    bool resizable = true;

private:
    // An empty value leaves no trailing space, so "home: center" has no trailing blank.
    void note(std::string operation, std::string value = "") {
        m_calls.push_back(m_title + ": " + operation + (value.empty() ? "" : " " + value));
    }
    // Bool arguments pick this overload and are written as "on" or "off". Strings and literals
    // pick the overload above.
    void note(std::string operation, bool on) {
        note(std::move(operation), std::string(on ? "on" : "off"));
    }

    std::vector<std::string>& m_calls;
    std::string m_title;
};

// Two windows: "home", which holds the harness's sending web view "main",
// and "other".
class TwoWindows final : public WindowShell {
public:
    // An unknown label fails with window_not_found. A found window fills the first five role
    // slots, and the sixth is null.
    Result<WindowRoles> find_window(const std::string& label) override {
        auto found = windows.find(label);
        if (found == windows.end())
            return Error{std::string(window_not_found)};
        const std::shared_ptr<RecordingWindow>& window = found->second;
        return WindowRoles{window, window, window, window, window, nullptr};
    }
    std::string window_of(const std::string& webview) override {
        // Only "main" is mapped; any other web view label is taken as its own window.
        return webview == "main" ? "home" : webview;
    }
    std::vector<std::string> all_windows() override { return {"home", "other"}; }
    // Succeeds without adding a window, so find_window still fails for the new label.
    Status create_window(WindowDefinition) override { return {}; }

    std::vector<std::string> calls;
    // Declared after calls, so calls is already constructed when each window binds its reference.
    // Reordering these members would bind to an unconstructed vector.
    std::map<std::string, std::shared_ptr<RecordingWindow>> windows{
        {"home", std::make_shared<RecordingWindow>(calls, "home")},
        {"other", std::make_shared<RecordingWindow>(calls, "other")}};
};

} // namespace family_test
