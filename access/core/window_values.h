#pragma once

#include "shell/core/command_arguments.h"
#include "shell/core/lifecycle.h"
#include "shell/core/result.h"
#include "shell/core/window_definition.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace veyra {

// The values that window and web-view commands take and give, read from and
// written to JSON without the toolkit. Every reader fails with the page-visible
// "invalid args" text for the argument it reads.

// Sizes and positions come in logical pixels (scaled by the window's scale
// factor on the screen) or in physical pixels. A value is written
// {"Logical": {...}} or {"Physical": {...}}; a bare object is logical.
enum class PixelUnit { logical, physical };

struct SizeValue {
    PixelUnit unit = PixelUnit::logical;
    double width = 0;
    double height = 0;

    // The size in logical pixels for a window of the given scale factor.
    std::pair<int, int> logical(int scale) const;
};

struct PositionValue {
    PixelUnit unit = PixelUnit::logical;
    double x = 0;
    double y = 0;

    std::pair<int, int> logical(int scale) const;
};

Result<SizeValue> read_size(const CommandArguments& arguments, std::string_view name);
Result<std::optional<SizeValue>> read_optional_size(const CommandArguments& arguments,
                                                    std::string_view name);
Result<PositionValue> read_position(const CommandArguments& arguments, std::string_view name);

// A colour: [r, g, b] or [r, g, b, a] with channels 0 to 255, or "#rgb",
// "#rrggbb", "#rrggbbaa". Null means none.
Result<std::optional<RgbaColor>> read_optional_color(const CommandArguments& arguments,
                                                     std::string_view name);

// The CSS cursor name of a cursor icon ("default", "pointer", "ew-resize").
// Icons are named as pages name them in camel case ("notAllowed", "hand").
Result<std::string> read_cursor_icon(const CommandArguments& arguments, std::string_view name);

// The edge or corner a resize drag starts from.
enum class ResizeDirection {
    east,
    north,
    north_east,
    north_west,
    south,
    south_east,
    south_west,
    west
};
Result<ResizeDirection> read_resize_direction(const CommandArguments& arguments,
                                              std::string_view name);

// A request for the user's attention: none (null), informational or critical.
enum class Attention { none, informational, critical };
Result<Attention> read_attention(const CommandArguments& arguments, std::string_view name);

// Null (follow the desktop), "light" or "dark".
Result<std::optional<Theme>> read_optional_theme(const CommandArguments& arguments,
                                                 std::string_view name);
const char* theme_name(Theme theme);
// The theme of that name ("light" or "dark"); nothing for any other text.
std::optional<Theme> theme_named(std::string_view name);

// Bounds of a window's inner size in logical pixels; an absent bound is none.
struct SizeConstraints {
    std::optional<double> min_width, min_height, max_width, max_height;
};
Result<SizeConstraints> read_size_constraints(const CommandArguments& arguments,
                                              std::string_view name);

// The state of the progress bar on the dock's entry of the application, as
// the launcher-entry signal carries it.
struct LauncherProgress {
    std::optional<bool> visible;    // nothing: leave as it is
    std::optional<double> fraction; // 0.0 to 1.0
};
// {status, progress}: status "none" hides the bar, "normal", "indeterminate",
// "paused" and "error" show it; progress is a percentage from 0 to 100.
Result<LauncherProgress> read_progress(const CommandArguments& arguments, std::string_view name);

// The options of a new window with its web view, or of a further web view:
// an object with the web view's `label`, its start `url` (absolute for an
// external address, otherwise a path inside the application), and the
// window and web-view attributes. Window attributes not given keep the
// defaults of every window.
Result<WindowDefinition> read_window_options(const CommandArguments& arguments,
                                             std::string_view name);

struct WebViewDefinitionValue {
    WindowDefinition definition; // its label, address and web-view options
    WebViewPlacement placement;
};
Result<WebViewDefinitionValue> read_webview_options(const CommandArguments& arguments,
                                                    std::string_view name);

// Answers.
nlohmann::json size_json(int width, int height);
nlohmann::json position_json(int x, int y);

} // namespace veyra
