/*
 * Holds the fixed table that builtin_access_policy turns into catalogs: one row per permission
 * namespace, giving its command names and its default bundle members. make_catalog makes an allow
 * and a deny entry from each command name. Members are written in the "allow-" plus hyphenated
 * form that permission_identifier produces, so a member names an entry only if it matches one of
 * that row's commands. The "core" row has no commands; its members refer to the default bundles of
 * the other nine namespaces as "namespace:default".
 */
#include "access/core/builtin_catalogs.h"

namespace veyra {

// The command names of every permission namespace and the members of its
// default bundle, in stored order. Entries are generated from the names.
const std::vector<NamespaceCommands>& builtin_namespace_commands() {
    // A function-local static, built on the first call and shared afterwards, so the returned
    // reference stays valid. Default bundles often grant only part of a namespace. core:webview
    // lists 18 commands but its defaults allow four (get-all-webviews, webview-position,
    // webview-size, internal-toggle-devtools). core:window's defaults are query commands such as
    // title and is-visible plus internal-toggle-maximize, leaving setters like set_title and
    // commands like close to explicit grants. core:menu's defaults cover every command in its row.
    static const std::vector<NamespaceCommands> table = {
        {"core",
         {},
         {
             "core:path:default", "core:event:default", "core:window:default", "core:webview:default",
             "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
             "core:tray:default"
         }},
        {"core:app",
         {
             "app_hide", "app_show", "bundle_type", "default_window_icon", "exit",
             "fetch_data_store_identifiers", "identifier", "name", "register_listener", "remove_data_store",
             "remove_listener", "set_app_theme", "set_dock_visibility", "supports_multiple_windows",
             "veyra_version", "version"
         },
         {
             "allow-version", "allow-name", "allow-veyra-version", "allow-identifier", "allow-bundle-type",
             "allow-register-listener", "allow-remove-listener", "allow-supports-multiple-windows"
         }},
        {"core:event",
         {
             "emit", "emit_to", "listen", "unlisten"
         },
         {
             "allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"
         }},
        {"core:image",
         {
             "from_bytes", "from_path", "new", "rgba", "size"
         },
         {
             "allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"
         }},
        {"core:menu",
         {
             "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
             "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
             "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
             "set_checked", "set_enabled", "set_icon", "set_text", "text"
         },
         {
             "allow-new", "allow-append", "allow-prepend", "allow-insert", "allow-remove", "allow-remove-at",
             "allow-items", "allow-get", "allow-popup", "allow-create-default", "allow-set-as-app-menu",
             "allow-set-as-window-menu", "allow-text", "allow-set-text", "allow-is-enabled",
             "allow-set-enabled", "allow-set-accelerator", "allow-set-as-windows-menu-for-nsapp",
             "allow-set-as-help-menu-for-nsapp", "allow-is-checked", "allow-set-checked", "allow-set-icon"
         }},
        {"core:path",
         {
             "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
             "resolve_directory"
         },
         {
             "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname",
             "allow-extname", "allow-basename", "allow-is-absolute"
         }},
        {"core:resources",
         {
             "close"
         },
         {
             "allow-close"
         }},
        {"core:tray",
         {
             "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
             "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
             "set_title", "set_tooltip", "set_visible"
         },
         {
             "allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
             "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
             "allow-set-icon-as-template", "allow-set-icon-with-as-template",
             "allow-set-show-menu-on-left-click"
         }},
        {"core:webview",
         {
             "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
             "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
             "set_webview_background_color", "set_webview_focus", "set_webview_position", "set_webview_size",
             "set_webview_zoom", "webview_close", "webview_hide", "webview_position", "webview_show",
             "webview_size"
         },
         {
             "allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
             "allow-internal-toggle-devtools"
         }},
        {"core:window",
         {
             "activity_name", "available_monitors", "center", "close", "create", "current_monitor",
             "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
             "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
             "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
             "is_minimized", "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point",
             "outer_position", "outer_size", "primary_monitor", "request_user_attention", "scale_factor",
             "scene_identifier", "set_always_on_bottom", "set_always_on_top", "set_background_color",
             "set_badge_count", "set_badge_label", "set_closable", "set_content_protected",
             "set_cursor_grab", "set_cursor_icon", "set_cursor_position", "set_cursor_visible",
             "set_decorations", "set_effects", "set_enabled", "set_focus", "set_focusable", "set_fullscreen",
             "set_fullscreen_on_monitor", "set_icon", "set_ignore_cursor_events", "set_max_size",
             "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon", "set_position",
             "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size",
             "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title", "set_title_bar_style",
             "set_visible_on_all_workspaces", "show", "start_dragging", "start_resize_dragging", "theme",
             "title", "toggle_maximize", "unmaximize", "unminimize"
         },
         {
             "allow-get-all-windows", "allow-scale-factor", "allow-inner-position", "allow-outer-position",
             "allow-inner-size", "allow-outer-size", "allow-is-fullscreen", "allow-is-minimized",
             "allow-is-maximized", "allow-is-focused", "allow-is-decorated", "allow-is-resizable",
             "allow-is-maximizable", "allow-is-minimizable", "allow-is-closable", "allow-is-visible",
             "allow-is-enabled", "allow-title", "allow-current-monitor", "allow-primary-monitor",
             "allow-monitor-from-point", "allow-available-monitors", "allow-cursor-position", "allow-theme",
             "allow-is-always-on-top", "allow-activity-name", "allow-scene-identifier",
             "allow-internal-toggle-maximize"
         }},
    };
    // Member order is kept as listed because a bundle stores its members in a vector; entries go
    // into a map, so the order of command names does not matter.
    return table;
}

} // namespace veyra
