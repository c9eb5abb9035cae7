#include "access/families/window_family.h"

#include "access/families/icon_argument.h"
#include "access/families/target_window.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace veyra {
namespace {

using nlohmann::json;

// A command on one window: it reads `label`, then its own arguments, then
// finds the window (the named one, else the sending web view's) and runs the
// operation on it.
template <typename Operation, typename... Values>
Command window_command(WindowShell& shell, std::string_view name, Operation operation,
                       Argument<Values>... arguments) {
    auto find = [&shell](CommandCall& call, const std::optional<std::string>& label) {
        return shell.find_window(
            target_window(label, call.sender(), [&shell](const std::string& sender) {
                return shell.window_of_webview(sender);
            }));
    };
    return target_command(name, find, std::move(operation), std::move(arguments)...);
}

// The `value` of the many setters of a flag.
Argument<bool> flag_value() {
    return argument<bool>("value");
}

// A command that this platform has no counterpart for: it still reads its
// argument and finds its window.
void nothing_to_do(WindowOperations&, const auto&) {}

// Only a window that may be maximized and resized changes when the page asks
// for the toggle of a double click on a drag region.
void toggle_maximize_if_allowed(WindowOperations& window) {
    if (window.is_maximizable() && window.is_resizable())
        window.toggle_maximize();
}

// An icon: the id of an image in the resource table, {rgba, width, height}
// with raw pixels, or the bytes of an image file (PNG, JPEG, ICO, ...) as an
// array of numbers.
Argument<std::shared_ptr<const Image>> icon_argument(std::string_view name,
                                                     const IconSources& sources) {
    static constexpr IconForms window_icon_forms{
        .not_an_icon = "expected the bytes of an image or {rgba, width, height}",
        .bad_bytes = "expected the bytes of an image or {rgba, width, height}",
        .empty_bytes_accepted = false,
        .bad_pixels = "expected `rgba` of width × height × 4 bytes",
        .undecodable = "the image cannot be read",
    };
    return argument_read_by(name,
                            [&sources](const CommandArguments& arguments, std::string_view member)
                                -> Result<std::shared_ptr<const Image>> {
                                VEYRA_ASSIGN_OR_RETURN(value, arguments.required<json>(member));
                                auto icon = read_icon(value, window_icon_forms);
                                if (!icon)
                                    return arguments.fail(member, icon.error().message);
                                auto image = icon_image(*icon, sources, window_icon_forms);
                                // An image file that does not decode is the argument's fault; an
                                // unknown id is answered as every unknown id is.
                                if (!image && std::holds_alternative<Bytes>(*icon))
                                    return arguments.fail(member, image.error().message);
                                if (image && ((*image)->width == 0 || (*image)->height == 0))
                                    return arguments.fail(member, "the image is empty");
                                return image;
                            });
}

CommandTable window_commands(WindowShell& shell, const IconSources& icons) {
    using W = WindowOperations;
    auto on = [&shell](std::string_view name, auto operation, auto... arguments) {
        return window_command(shell, name, std::move(operation), std::move(arguments)...);
    };
    return CommandTable({
        // Monitors and the pointer.
        on("available_monitors", &W::available_monitors),
        on("current_monitor", &W::current_monitor),
        on("primary_monitor", &W::primary_monitor),
        on("monitor_from_point", &W::monitor_from_point, argument<double>("x"),
           argument<double>("y")),
        on("cursor_position", &W::cursor_position),

        // Geometry, in physical pixels.
        on("inner_position", &W::inner_position),
        on("outer_position", &W::outer_position),
        on("inner_size", &W::inner_size),
        on("outer_size", &W::outer_size),
        on("scale_factor", &W::scale_factor),
        on("set_size", &W::set_size, argument_read_by("value", read_size)),
        on("set_position", &W::set_position, argument_read_by("value", read_position)),
        on("set_min_size", &W::set_min_size, argument_read_by("value", read_optional_size)),
        on("set_max_size", &W::set_max_size, argument_read_by("value", read_optional_size)),
        on("set_size_constraints", &W::set_size_constraints,
           argument_read_by("value", read_size_constraints)),
        on("center", &W::center),

        // States.
        on("is_maximized", &W::is_maximized),
        on("is_minimized", &W::is_minimized),
        on("is_fullscreen", &W::is_fullscreen),
        on("is_focused", &W::is_focused),
        on("is_decorated", &W::is_decorated),
        on("is_resizable", &W::is_resizable),
        on("is_closable", &W::is_closable),
        on("is_maximizable", &W::is_maximizable),
        on("is_minimizable", &W::is_minimizable),
        on("is_visible", &W::is_visible),
        on("is_enabled", &W::is_enabled),
        on("is_always_on_top", &W::is_always_on_top),
        on("maximize", [](W& window) { window.set_maximized(true); }),
        on("unmaximize", [](W& window) { window.set_maximized(false); }),
        on("toggle_maximize", &W::toggle_maximize),
        on("internal_toggle_maximize", toggle_maximize_if_allowed),
        on("minimize", &W::minimize),
        on("unminimize", &W::unminimize),
        on("set_fullscreen", &W::set_fullscreen, flag_value()),
        // This platform has one kind of full screen.
        on("set_simple_fullscreen", &W::set_fullscreen, flag_value()),
        on("set_fullscreen_on_monitor", &W::set_fullscreen_on_monitor,
           optional_argument<int>("value")),
        on("set_decorations", &W::set_decorations, flag_value()),
        on("set_resizable", &W::set_resizable, flag_value()),
        on("set_closable", &W::set_closable, flag_value()),
        on("set_maximizable", &W::set_maximizable, flag_value()),
        on("set_minimizable", &W::set_minimizable, flag_value()),
        on("set_always_on_top", &W::set_always_on_top, flag_value()),
        on("set_always_on_bottom", &W::set_always_on_bottom, flag_value()),
        on("set_visible_on_all_workspaces", &W::set_visible_on_all_workspaces, flag_value()),
        on("set_skip_taskbar", &W::set_skip_taskbar, flag_value()),
        on("set_focusable", &W::set_focusable, flag_value()),
        on("set_enabled", &W::set_enabled, flag_value()),
        on("set_focus", &W::set_focus),
        on("set_title", &W::set_title, argument<std::string>("value")),
        on("title", &W::title),
        on("theme", &W::theme),
        on("set_theme", &W::set_theme, argument_read_by("value", read_optional_theme)),

        // Visibility and life.
        on("show", &W::show),
        on("hide", &W::hide),
        on("close", &W::close),
        on("destroy", &W::destroy),
        command(
            "create", RunsOn::main_thread,
            [&shell](CommandCall&, WindowDefinition& definition) {
                return shell.create_window(std::move(definition));
            },
            argument_read_by("options", read_window_options)),
        command("get_all_windows", RunsOn::main_thread,
                [&shell](CommandCall&) { return json(shell.window_labels()); }),

        // The pointer.
        on("set_cursor_icon", &W::set_cursor_icon, argument_read_by("value", read_cursor_icon)),
        on("set_cursor_visible", &W::set_cursor_visible, flag_value()),
        on("set_cursor_position", &W::set_cursor_position,
           argument_read_by("value", read_position)),
        on("set_cursor_grab", &W::set_cursor_grab, flag_value()),
        on("set_ignore_cursor_events", &W::set_ignore_cursor_events, flag_value()),
        on("start_dragging", &W::start_dragging),
        on("start_resize_dragging", &W::start_resize_dragging,
           argument_read_by("value", read_resize_direction)),

        // The desktop around the window.
        on("request_user_attention", &W::request_user_attention,
           argument_read_by("value", read_attention)),
        on("set_progress_bar", &W::set_progress_bar, argument_read_by("value", read_progress)),
        on("set_badge_count", &W::set_badge_count, optional_argument<long long>("value")),
        on(
            "set_icon",
            [](W& window, const std::shared_ptr<const Image>& icon) { window.set_icon(*icon); },
            icon_argument("value", icons)),
        on("set_background_color", &W::set_background_color,
           argument_read_by("value", read_optional_color)),

        // What this platform has no counterpart for: content protection,
        // shadows, window effects and title-bar styles.
        on("set_content_protected", nothing_to_do<bool>, flag_value()),
        on("set_shadow", nothing_to_do<bool>, flag_value()),
        on("set_effects", nothing_to_do<json>, argument<json>("value")),
        on("set_title_bar_style", nothing_to_do<std::string>, argument<std::string>("value")),
    });
}

} // namespace

WindowFamily::WindowFamily(std::string page_script, std::shared_ptr<WindowShell> shell,
                           IconSources icons)
    : ScriptedFamily(family_name, std::move(page_script)), m_shell(std::move(shell)),
      m_icons(std::move(icons)) {
    if (m_shell)
        m_commands = window_commands(*m_shell, m_icons);
}

Result<std::shared_ptr<WindowFamily>> WindowFamily::create(std::shared_ptr<WindowShell> shell,
                                                           IconSources icons) {
    return make_scripted_family<WindowFamily>(render_drag_region_script(), std::move(shell),
                                              std::move(icons));
}

} // namespace veyra
