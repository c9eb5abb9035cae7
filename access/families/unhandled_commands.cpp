#include "access/families/unhandled_commands.h"

namespace veyra {

const std::vector<std::string_view>& unhandled_command_texts() {
    static const std::vector<std::string_view> texts = {
        // Listeners of the application's lifecycle belong to phone platforms.
        "plugin:app|register_listener",
        "plugin:app|remove_listener",
        // Pages cannot open the web view's inspector in this build.
        "plugin:webview|internal_toggle_devtools",
        // Activities and scenes are notions of phone and tablet platforms.
        "plugin:window|activity_name",
        "plugin:window|scene_identifier",
        // The desktop's launcher entries carry a count on the icon, never a label.
        "plugin:window|set_badge_label",
        // This desktop's task bars have no overlay icons.
        "plugin:window|set_overlay_icon",
        // No tray family is registered: every tray command is answered
        // "plugin tray not found".
        "plugin:tray|get_by_id",
        "plugin:tray|new",
        "plugin:tray|remove_by_id",
        "plugin:tray|set_icon",
        "plugin:tray|set_icon_as_template",
        "plugin:tray|set_icon_with_as_template",
        "plugin:tray|set_menu",
        "plugin:tray|set_show_menu_on_left_click",
        "plugin:tray|set_temp_dir_path",
        "plugin:tray|set_title",
        "plugin:tray|set_tooltip",
        "plugin:tray|set_visible",
    };
    return texts;
}

} // namespace veyra
