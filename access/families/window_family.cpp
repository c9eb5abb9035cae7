/*
 * Builds the "window" family. Its page script comes from the drag-region renderer, and its command
 * table is made only when a window shell is given. Each role of a window gets a row maker from
 * rows_on, and so does the whole set of roles. A row reads the optional `label` and its own
 * arguments, finds the named window or the sender's, narrows it to the role and calls the
 * operation. Icons are read through icon_argument from the icon sources the family keeps.
 */
#include "access/families/window_family.h"

#include "access/families/icon_argument.h"
#include "access/families/target_window.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace veyra {
namespace {

using nlohmann::json;

// The rows of commands on one role of a window (WindowRoles itself for the
// whole window): each reads `label`, then its own arguments, then finds the
// window (the named one, else the sending web view's) and runs the operation
// on that role of it.
template <typename Role> auto rows_on(WindowShell& shell) {
    // `label` names the window; otherwise window_of gives the window holding the sending web view.
    // A failed lookup is returned as the row's error.
    auto find = [&shell](CommandCall& call,
                         const std::optional<std::string>& label) -> Result<std::shared_ptr<Role>> {
        VEYRA_ASSIGN_OR_RETURN(window,
                               shell.find_window(target_window(label, call.sender(),
                                                               [&shell](const std::string& sender) {
                                                                   return shell.window_of(sender);
                                                               })));
        // Chosen at compile time: whole-window rows get every role in one WindowRoles, the others
        // only the one they act on.
        if constexpr (std::is_same_v<Role, WindowRoles>) {
            return std::make_shared<WindowRoles>(std::move(window));
        } else {
            std::shared_ptr<Role> role = window.template role<Role>();
            // A found window that lacks this role is answered as if the window did not exist.
            if (!role)
                return Error{std::string(window_not_found)};
            return role;
        }
    };
    // The row maker copies `find`, which holds the shell by reference, so every row made needs the
    // shell to outlive it; WindowFamily keeps the shell in m_shell for that.
    return [find](std::string_view name, auto operation, auto... arguments) {
        return target_command(name, find, std::move(operation), std::move(arguments)...);
    };
}

// The `value` of the many setters of a flag.
Argument<bool> flag_value() {
    // Many setters take a single boolean named `value`; this keeps that name in one place.
    return argument<bool>("value");
}

// A command that this platform has no counterpart for: it still reads its
// argument and finds its window.
void nothing_to_do(WindowRoles&, const auto&) {}

// Only a window that may be maximized and resized changes when the page asks
// for the toggle of a double click on a drag region.
void toggle_maximize_if_allowed(WindowRoles& window) {
    // Decoration and state both come from the one WindowRoles found for the command.
    if (window.decoration->is_maximizable() && window.decoration->is_resizable())
        window.state->toggle_maximize();
}

// An icon: the id of an image in the resource table, {rgba, width, height}
// with raw pixels, or the bytes of an image file (PNG, JPEG, ICO, ...) as an
// array of numbers.
Argument<std::shared_ptr<const Image>> icon_argument(std::string_view name,
                                                     const IconSources& sources) {
    // Static, so the texts outlive every read; empty image bytes are not accepted as an icon.
    static constexpr IconForms window_icon_forms{
        .not_an_icon = "expected the bytes of an image or {rgba, width, height}",
        .bad_bytes = "expected the bytes of an image or {rgba, width, height}",
        .empty_bytes_accepted = false,
        .bad_pixels = "expected `rgba` of width × height × 4 bytes",
        .undecodable = "the image cannot be read",
    };
    // The reader keeps a reference to `sources`, so the icon sources must live as long as the row;
    // WindowFamily passes its own m_icons.
    return argument_read_by(name,
                            [&sources](const CommandArguments& arguments, std::string_view member)
                                -> Result<std::shared_ptr<const Image>> {
                                // A missing `value` fails here with the reader's own message,
                                // before any icon form is looked at.
                                VEYRA_ASSIGN_OR_RETURN(value, arguments.required<json>(member));
                                // read_icon decides which form the value has; a value of none of
                                // the forms fails against this argument.
                                auto icon = read_icon(value, window_icon_forms);
                                if (!icon)
                                    return arguments.fail(member, icon.error().message);
                                auto image = icon_image(*icon, sources, window_icon_forms);
                                // An image file that does not decode is the argument's fault; an
                                // unknown id is answered as every unknown id is.
                                if (!image && std::holds_alternative<Bytes>(*icon))
                                    return arguments.fail(member, image.error().message);
                                // Checked whatever the image came from (bytes, pixels or a
                                // resource id), so a zero width or height never reaches set_icon.
                                if (image && ((*image)->width == 0 || (*image)->height == 0))
                                    return arguments.fail(member, "the image is empty");
                                // A failure for an unknown resource id passes through here with
                                // its own error text.
                                return image;
                            });
}

// Built once per family. The rows are grouped by role as the headings below show, and the row
// maker of each group fixes how the target window is found.
CommandTable window_commands(WindowShell& shell, const IconSources& icons) {
    using Geometry = WindowGeometry;
    using State = WindowState;
    using Decoration = WindowDecoration;
    using Appearance = WindowAppearance;
    using Pointer = WindowPointer;
    using Desktop = WindowDesktop;
    // One row maker per role, each with its own copy of the lookup.
    auto geometry = rows_on<Geometry>(shell);
    auto state = rows_on<State>(shell);
    auto decoration = rows_on<Decoration>(shell);
    auto appearance = rows_on<Appearance>(shell);
    auto pointer = rows_on<Pointer>(shell);
    auto desktop = rows_on<Desktop>(shell);
    // Whole-window rows serve commands that need more than one role or act on none.
    auto whole = rows_on<WindowRoles>(shell);
    return CommandTable({
        // Geometry, in physical pixels.
        geometry("inner_position", &Geometry::inner_position),
        geometry("outer_position", &Geometry::outer_position),
        geometry("inner_size", &Geometry::inner_size),
        geometry("outer_size", &Geometry::outer_size),
        geometry("scale_factor", &Geometry::scale_factor),
        geometry("set_size", &Geometry::set_size, argument_read_by("value", read_size)),
        geometry("set_position", &Geometry::set_position, argument_read_by("value", read_position)),
        geometry("set_min_size", &Geometry::set_min_size,
                 argument_read_by("value", read_optional_size)),
        geometry("set_max_size", &Geometry::set_max_size,
                 argument_read_by("value", read_optional_size)),
        geometry("set_size_constraints", &Geometry::set_size_constraints,
                 argument_read_by("value", read_size_constraints)),
        geometry("center", &Geometry::center),

        // States and life.
        state("is_maximized", &State::is_maximized),
        state("is_minimized", &State::is_minimized),
        state("is_fullscreen", &State::is_fullscreen),
        state("is_focused", &State::is_focused),
        state("is_visible", &State::is_visible),
        state("is_enabled", &State::is_enabled),
        state("maximize", [](State& window) { window.set_maximized(true); }),
        state("unmaximize", [](State& window) { window.set_maximized(false); }),
        state("toggle_maximize", &State::toggle_maximize),
        whole("internal_toggle_maximize", toggle_maximize_if_allowed),
        state("minimize", &State::minimize),
        state("unminimize", &State::unminimize),
        state("set_fullscreen", &State::set_fullscreen, flag_value()),
        // This platform has one kind of full screen.
        state("set_simple_fullscreen", &State::set_fullscreen, flag_value()),
        state("set_fullscreen_on_monitor", &State::set_fullscreen_on_monitor,
              optional_argument<int>("value")),
        state("set_enabled", &State::set_enabled, flag_value()),
        state("set_focus", &State::set_focus),
        state("show", &State::show),
        state("hide", &State::hide),
        state("close", &State::close),
        state("destroy", &State::destroy),
        create_window_command("create", shell),
        command("get_all_windows", RunsOn::main_thread,
                [&shell](CommandCall&) { return json(shell.all_windows()); }),

        // The frame.
        decoration("is_decorated", &Decoration::is_decorated),
        decoration("is_resizable", &Decoration::is_resizable),
        decoration("is_closable", &Decoration::is_closable),
        decoration("is_maximizable", &Decoration::is_maximizable),
        decoration("is_minimizable", &Decoration::is_minimizable),
        decoration("set_decorations", &Decoration::set_decorations, flag_value()),
        decoration("set_resizable", &Decoration::set_resizable, flag_value()),
        decoration("set_closable", &Decoration::set_closable, flag_value()),
        decoration("set_maximizable", &Decoration::set_maximizable, flag_value()),
        decoration("set_minimizable", &Decoration::set_minimizable, flag_value()),

        // What the window shows of itself.
        appearance("set_title", &Appearance::set_title, argument<std::string>("value")),
        appearance("title", &Appearance::title),
        appearance("theme", &Appearance::theme),
        appearance("set_theme", &Appearance::set_theme,
                   argument_read_by("value", read_optional_theme)),
        appearance(
            "set_icon",
            [](Appearance& window, const std::shared_ptr<const Image>& icon) {
                // Only a decoded image with a nonzero width and height gets past icon_argument to
                // this call.
                window.set_icon(*icon);
            },
            icon_argument("value", icons)),
        appearance("set_background_color", &Appearance::set_background_color,
                   argument_read_by("value", read_optional_color)),

        // The pointer.
        pointer("cursor_position", &Pointer::cursor_position),
        pointer("set_cursor_icon", &Pointer::set_cursor_icon,
                argument_read_by("value", read_cursor_icon)),
        pointer("set_cursor_visible", &Pointer::set_cursor_visible, flag_value()),
        pointer("set_cursor_position", &Pointer::set_cursor_position,
                argument_read_by("value", read_position)),
        pointer("set_cursor_grab", &Pointer::set_cursor_grab, flag_value()),
        pointer("set_ignore_cursor_events", &Pointer::set_ignore_cursor_events, flag_value()),
        pointer("start_dragging", &Pointer::start_dragging),
        pointer("start_resize_dragging", &Pointer::start_resize_dragging,
                argument_read_by("value", read_resize_direction)),

        // The desktop around the window.
        desktop("available_monitors", &Desktop::available_monitors),
        desktop("current_monitor", &Desktop::current_monitor),
        desktop("primary_monitor", &Desktop::primary_monitor),
        desktop("monitor_from_point", &Desktop::monitor_from_point, argument<double>("x"),
                argument<double>("y")),
        desktop("is_always_on_top", &Desktop::is_always_on_top),
        desktop("set_always_on_top", &Desktop::set_always_on_top, flag_value()),
        desktop("set_always_on_bottom", &Desktop::set_always_on_bottom, flag_value()),
        desktop("set_visible_on_all_workspaces", &Desktop::set_visible_on_all_workspaces,
                flag_value()),
        desktop("set_skip_taskbar", &Desktop::set_skip_taskbar, flag_value()),
        desktop("set_focusable", &Desktop::set_focusable, flag_value()),
        desktop("request_user_attention", &Desktop::request_user_attention,
                argument_read_by("value", read_attention)),
        desktop("set_progress_bar", &Desktop::set_progress_bar,
                argument_read_by("value", read_progress)),
        desktop("set_badge_count", &Desktop::set_badge_count,
                optional_argument<long long>("value")),

        // What this platform has no counterpart for: content protection,
        // shadows, window effects and title-bar styles.
        whole("set_content_protected", nothing_to_do<bool>, flag_value()),
        whole("set_shadow", nothing_to_do<bool>, flag_value()),
        whole("set_effects", nothing_to_do<json>, argument<json>("value")),
        whole("set_title_bar_style", nothing_to_do<std::string>, argument<std::string>("value")),
    });
}

} // namespace

// The page script is kept even with no shell, so pages still get the drag-region script while the
// table stays empty.
WindowFamily::WindowFamily(std::string page_script, std::shared_ptr<WindowShell> shell,
                           IconSources icons)
    : ScriptedFamily(family_name, std::move(page_script)), m_shell(std::move(shell)),
      m_icons(std::move(icons)) {
    // The rows keep references to both *m_shell and m_icons, which are members, so the family's
    // lifetime covers every row.
    if (m_shell)
        m_commands = window_commands(*m_shell, m_icons);
}

Result<std::shared_ptr<WindowFamily>> WindowFamily::create(std::shared_ptr<WindowShell> shell,
                                                           IconSources icons) {
    // Renders the drag-region script on each call; a rendering failure comes back naming the
    // family, and no family is made.
    return make_scripted_family<WindowFamily>(render_drag_region_script(), std::move(shell),
                                              std::move(icons));
}

} // namespace veyra
