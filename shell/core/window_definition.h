#pragma once

#include "shell/core/context.h"
#include "shell/core/lifecycle.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veyra {

// One injected script.
struct PageScript {
    std::string source;
    bool top_frame_only = true;
};

struct RgbaColor {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

// Where a web view starts.
struct StartAddress {
    enum class Kind { external, internal };
    Kind kind = Kind::external;
    std::string value; // an absolute URL, or a path inside the application
};

// The options of a web view; every default is what the main window uses.
struct WebViewOptions {
    std::optional<std::filesystem::path> data_directory;
    bool private_browsing = false;
    std::vector<PageScript> own_scripts;
    std::optional<std::string> user_agent;
    std::optional<std::string> proxy_address;
    bool transparent = false;
    std::optional<RgbaColor> background_color;
    bool focus = true;
    bool clipboard_access = false;
    bool developer_tools = false;
    bool zoom_hotkeys = false;
    bool scripting_disabled = false;
    bool drag_drop_handling = true;
    bool back_forward_gestures = false;
    bool media_autoplay = true;
    bool use_https_scheme = false;
    std::vector<std::pair<std::string, std::string>> first_load_headers;
    std::optional<std::string> html;
};

// Where a further web view sits in its window, in logical pixels; a size
// that is not given fills the window in that direction.
struct WebViewPlacement {
    double x = 0;
    double y = 0;
    std::optional<double> width;
    std::optional<double> height;
};

// Decides whether a navigation to a URL may go on.
using NavigationHandler = std::function<bool(const std::string& url)>;

// A window together with its web view; both share the label.
struct WindowDefinition {
    std::string label;
    std::optional<StartAddress> address;
    WindowAttributes window;
    std::optional<RgbaImage> icon;
    std::optional<RgbaColor> window_background_color;
    std::optional<Theme> theme;
    WebViewOptions webview;
    NavigationHandler navigation_handler;
};

} // namespace veyra
