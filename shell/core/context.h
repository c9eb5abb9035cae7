#pragma once

#include "shell/core/asset_source.h"
#include "shell/core/version.h"

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace veyra {

// Who the application is.
struct AppIdentity {
    std::string name;
    Version version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// The request pattern of the page bridge.
enum class RequestPattern { brownfield, isolation };

struct SecuritySettings {
    std::optional<std::string> content_security_policy;
    std::optional<std::string> dev_content_security_policy;
    std::vector<std::pair<std::string, std::string>> extra_response_headers;
    bool freeze_prototype = false;
    RequestPattern pattern = RequestPattern::brownfield;
    std::vector<std::string> capabilities;
};

// The attributes of a window (the shell's defaults unless set).
struct WindowAttributes {
    std::string title = "Veyra App";
    double inner_width = 800;
    double inner_height = 600;
    bool resizable = true;
    bool minimizable = true;
    bool maximizable = true;
    bool closable = true;
    bool maximized = false;
    bool fullscreen = false;
    bool visible = true;
    bool decorations = true;
    bool transparent = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool focused = true;
    bool focusable = true;
    bool visible_on_all_workspaces = false;
    bool skip_taskbar = false;
    std::optional<std::pair<double, double>> position;
    std::optional<std::pair<double, double>> min_inner_size;
    std::optional<std::pair<double, double>> max_inner_size;
};

// A window listed in the settings (created at start when `create` is set).
struct WindowConfig {
    std::string label;
    std::string url;
    WindowAttributes attributes;
    bool create = true;
};

// Where application-internal pages come from.
struct FrontendLocation {
    enum class Kind { directory, url };
    Kind kind = Kind::directory;
    std::string value;
};

struct AppSettings {
    std::optional<std::string> product_name;
    std::optional<std::string> version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    SecuritySettings security;
    bool tray_icon = false;
    bool global_page_api = false;
    bool gtk_app_id_from_identifier = false;
    bool private_window_api = false;
    FrontendLocation frontend_location;
    std::vector<std::string> bundle_icons;
    std::map<std::string, nlohmann::json> plugin_settings;
};

// An RGBA image, 8 bits a channel, not premultiplied, rows top to bottom.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const std::uint8_t* pixels = nullptr; // width * height * 4 bytes, static storage
};

// The permission set as the context carries it: the access layer defines
// and reads it (`access_policy_of`); the shell only hands it on.
class PermissionSet {
public:
    virtual ~PermissionSet() = default;
};

// The compiled-in context: everything the program decides about itself.
// Built once at start-up and read-only afterwards. Later layers (the asset
// table, the permission set) add their members here.
struct Context {
    AppIdentity identity;
    AppSettings settings;
    // The built-in frontend files; none when the context has no table.
    std::shared_ptr<const AssetSource> assets;
    std::optional<RgbaImage> default_window_icon;
    // The permission set; read-only, shared by whoever authorizes requests.
    std::shared_ptr<const PermissionSet> access_policy;
};

} // namespace veyra
