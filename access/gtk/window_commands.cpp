/*
 * Builds the GTK shell's table of window commands, pairing each command name with a handler that
 * finds the target window and applies GTK or GDK calls to it. Small adapters (on_window,
 * with_value, flag, set_flag, act) turn typed lambdas into ShellHandler values. As a result,
 * arguments are read and checked before the window is touched, and every answer is a JSON value or
 * an Error. Geometry goes out in physical pixels, which are GTK's logical values times the
 * window's integer scale factor. It comes in through PositionValue and SizeValue, converted with
 * that factor. Settings GTK cannot report, such as maximizable or the cursor, are kept in the
 * window's controls and read back from there.
 */
#include "access/gtk/shell_commands.h"

#include "access/core/window_values.h"
#include "access/families/image_family.h"
#include "access/gtk/launcher_entry.h"
#include "access/gtk/pixbuf_decoding.h"
#include "access/gtk/shell_command.h"
#include "shell/gtk/application.h"
#include "shell/gtk/window.h"
#include "shell/gtk/window_builder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

namespace veyra {
namespace {

using nlohmann::json;
using WindowQuery = std::function<Result<json>(Window&)>;

GtkWindow* gtk_of(Window& window) {
    return window.gtk_window();
}
GtkWidget* widget_of(Window& window) {
    return GTK_WIDGET(window.gtk_window());
}
// GTK's scale factor is an integer, so every physical value sent out here is a whole multiple of a
// logical one.
int scale_of(Window& window) {
    return gtk_widget_get_scale_factor(widget_of(window));
}
// An unrealized window has no GdkWindow, so it reports no state bits; minimized and full-screen
// queries then answer false.
GdkWindowState state_of(Window& window) {
    GdkWindow* gdk_window = gtk_widget_get_window(widget_of(window));
    return gdk_window ? gdk_window_get_state(gdk_window) : static_cast<GdkWindowState>(0);
}

// Wraps a query that needs only the target window; finding the window and sending the answer are
// left to on_target.
ShellHandler on_window(WindowQuery query) {
    return on_target<Window>(std::move(query));
}

// The read function parses one argument before the window is touched, and apply then receives the
// window together with the parsed value.
template <typename Value>
ShellHandler with_value(ValueReader<Value> read,
                        std::function<Result<json>(Window&, Value&)> apply) {
    return on_target_value<Window, Value>(std::move(read), std::move(apply));
}

// Reads the required argument as it is, for values that need no conversion.
template <typename T>
Result<T> read_plain(const CommandArguments& arguments, std::string_view name) {
    return arguments.required<T>(name);
}

// A setter of a flag.
ShellHandler set_flag(std::function<void(Window&, bool)> apply) {
    // After the setter has run, the command answers null.
    return with_value<bool>(read_plain<bool>, [apply = std::move(apply)](Window& window, bool& on) {
        apply(window, on);
        return Result<json>(nullptr);
    });
}

// A query of a flag.
ShellHandler flag(std::function<bool(Window&)> query) {
    // The query's boolean becomes the JSON answer.
    return on_window(
        [query = std::move(query)](Window& window) -> Result<json> { return json(query(window)); });
}

// A command with nothing to do on this platform: it answers success once the
// window is found.
ShellHandler does_nothing() {
    return on_window([](Window&) -> Result<json> { return json(); });
}

// Runs an action for its effect and answers an empty JSON value.
ShellHandler act(std::function<void(Window&)> action) {
    return on_window([action = std::move(action)](Window& window) -> Result<json> {
        action(window);
        return json();
    });
}

json monitor_json(GdkMonitor* monitor) {
    // A missing monitor, for example on a display with none, answers null rather than an object.
    if (!monitor)
        return json();
    int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry, workarea;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &workarea);
    const char* model = gdk_monitor_get_model(monitor);
    // The model string is sent only when it is valid UTF-8, since a JSON string must be; otherwise
    // the name is null. Example: a monitor 1920 × 1080 in logical pixels at scale 2 reports a size
    // of 3840 × 2160.
    return {{"name", model && g_utf8_validate(model, -1, nullptr) ? json(model) : json(nullptr)},
            {"size", size_json(geometry.width * scale, geometry.height * scale)},
            {"position", position_json(geometry.x * scale, geometry.y * scale)},
            {"workArea",
             {{"position", position_json(workarea.x * scale, workarea.y * scale)},
              {"size", size_json(workarea.width * scale, workarea.height * scale)}}},
            {"scaleFactor", static_cast<double>(scale)}};
}

GdkDisplay* display_of(Window& window) {
    return gtk_widget_get_display(widget_of(window));
}

GdkMonitor* current_monitor(Window& window) {
    GdkWindow* gdk_window = gtk_widget_get_window(widget_of(window));
    GdkDisplay* display = display_of(window);
    // Before realization there is no GdkWindow to locate, so the display's first monitor stands
    // in; a display with no monitors gives null.
    if (gdk_window)
        return gdk_display_get_monitor_at_window(display, gdk_window);
    return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

GdkMonitor* primary_monitor(Window& window) {
    GdkDisplay* display = display_of(window);
    if (GdkMonitor* primary = gdk_display_get_primary_monitor(display))
        return primary;
    // Displays without a primary monitor (a bare X server) have a first one.
    return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

GdkDevice* pointer_of(Window& window) {
    GdkSeat* seat = gdk_display_get_default_seat(display_of(window));
    // Null when the display has no default seat; callers then answer an error or fall back to (0,
    // 0).
    return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

// The client area's origin on the screen, in logical pixels.
std::pair<int, int> inner_origin(Window& window) {
    int x = 0, y = 0;
    // A realized window reports the screen origin of its client area. Otherwise the position GTK
    // last knew for the window is used.
    if (GdkWindow* gdk_window = gtk_widget_get_window(widget_of(window)))
        gdk_window_get_origin(gdk_window, &x, &y);
    else
        gtk_window_get_position(gtk_of(window), &x, &y);
    return {x, y};
}

GdkRectangle outer_frame(Window& window) {
    GdkRectangle frame{0, 0, 0, 0};
    // For a realized window, the frame extents include the window manager's decorations. Before
    // realization, the window's own position and size stand in for the frame.
    if (GdkWindow* gdk_window = gtk_widget_get_window(widget_of(window)))
        gdk_window_get_frame_extents(gdk_window, &frame);
    else {
        gtk_window_get_position(gtk_of(window), &frame.x, &frame.y);
        gtk_window_get_size(gtk_of(window), &frame.width, &frame.height);
    }
    return frame;
}

// Rebuilds the cursor from the stored controls, so the name and the visibility flag always agree:
// a hidden cursor is the blank one whatever its name. A window that is not realized has nowhere to
// set it.
void set_cursor(Window& window) {
    auto& controls = window.controls();
    GdkDisplay* display = display_of(window);
    GObjectPtr<GdkCursor> cursor =
        controls.cursor_visible
            ? adopt_gobject(gdk_cursor_new_from_name(display, controls.cursor_name.c_str()))
            : adopt_gobject(gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR));
    if (GdkWindow* gdk_window = gtk_widget_get_window(widget_of(window)))
        gdk_window_set_cursor(gdk_window, cursor.get());
}

void set_window_background(Window& window, const std::optional<RgbaColor>& color) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (color) {
        // Channels from 0 to 255 become the 0 to 1 doubles that GdkRGBA uses; red 255 gives 1.0
        // and 51 gives 0.2. With no color, the override is removed and the theme's background
        // applies again.
        GdkRGBA rgba{color->red / 255.0, color->green / 255.0, color->blue / 255.0,
                     color->alpha / 255.0};
        gtk_widget_override_background_color(widget_of(window), GTK_STATE_FLAG_NORMAL, &rgba);
    } else {
        gtk_widget_override_background_color(widget_of(window), GTK_STATE_FLAG_NORMAL, nullptr);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
}

guint32 event_time() {
    // Outside an event handler GTK reports a time of 0. That is replaced by GDK_CURRENT_TIME for
    // the calls that need a timestamp.
    guint32 time = gtk_get_current_event_time();
    return time ? time : GDK_CURRENT_TIME;
}

// Where the pointer is, in the window's coordinates and on the screen
// (logical pixels), for drags that the window manager takes over.
void begin_drag(Window& window, std::function<void(int root_x, int root_y)> begin) {
    int x = 0, y = 0;
    // With no pointer device, the drag starts from the screen origin (0, 0).
    if (GdkDevice* pointer = pointer_of(window))
        gdk_device_get_position(pointer, nullptr, &x, &y);
    begin(x, y);
}

GdkWindowEdge edge_of(ResizeDirection direction) {
    switch (direction) {
    case ResizeDirection::east:
        return GDK_WINDOW_EDGE_EAST;
    case ResizeDirection::north:
        return GDK_WINDOW_EDGE_NORTH;
    case ResizeDirection::north_east:
        return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeDirection::north_west:
        return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeDirection::south:
        return GDK_WINDOW_EDGE_SOUTH;
    case ResizeDirection::south_east:
        return GDK_WINDOW_EDGE_SOUTH_EAST;
    case ResizeDirection::south_west:
        return GDK_WINDOW_EDGE_SOUTH_WEST;
    case ResizeDirection::west:
        return GDK_WINDOW_EDGE_WEST;
    }
    // Reached only by a value outside the listed directions.
    return GDK_WINDOW_EDGE_SOUTH_EAST;
}

// An icon image: the id of an image in the resource table, the bytes of an
// image file (PNG, JPEG, ICO, ...) as an array of numbers, or
// {rgba, width, height} with raw pixels.
Result<GObjectPtr<GdkPixbuf>> read_icon(Application& application, const CommandArguments& arguments,
                                        std::string_view name) {
    // A missing argument fails at once with the reader's own error.
    auto value = arguments.required<json>(name);
    if (!value)
        return value.error();
    // An unsigned number is an image id in the resource table. A stored image whose width or
    // height is 0 is rejected before any pixbuf is built.
    if (value->is_number_unsigned()) {
        auto image = application.resources().get<Image>(value->get<std::uint32_t>());
        if (!image)
            return image.error();
        const Image& pixels = **image;
        if (pixels.width == 0 || pixels.height == 0)
            return arguments.fail(name, "the image is empty");
        return pixbuf_from_rgba(pixels.rgba.data(), pixels.rgba.size(),
                                static_cast<int>(pixels.width), static_cast<int>(pixels.height));
    }
    // An array is accepted only when every item is an unsigned number up to 255; any other item
    // rejects the whole array.
    auto bytes_of = [](const json& array) -> std::optional<std::vector<guint8>> {
        if (!array.is_array())
            return std::nullopt;
        std::vector<guint8> bytes;
        bytes.reserve(array.size());
        for (const auto& item : array) {
            if (!item.is_number_unsigned() || item.get<unsigned>() > 255)
                return std::nullopt;
            bytes.push_back(static_cast<guint8>(item.get<unsigned>()));
        }
        return bytes;
    };
    if (value->is_object()) {
        auto rgba = bytes_of(value->value("rgba", json()));
        int width = value->value("width", 0), height = value->value("height", 0);
        // Example: width 2 and height 3 need exactly 24 bytes. The products are taken in size_t,
        // so large sides are not multiplied in int.
        if (!rgba || width <= 0 || height <= 0 ||
            rgba->size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
            return arguments.fail(name, "expected `rgba` of width × height × 4 bytes");
        return pixbuf_from_rgba(rgba->data(), rgba->size(), width, height);
    }
    // Anything else must be a nonempty byte array, which is handed to the image decoder. Any
    // reason the decoder gives is appended to the error message.
    auto bytes = bytes_of(*value);
    if (!bytes || bytes->empty())
        return arguments.fail(name, "expected the bytes of an image or {rgba, width, height}");
    auto decoded = decode_pixbuf(bytes->data(), bytes->size());
    if (!decoded) {
        const std::string& reason = decoded.error().message;
        return arguments.fail(name, "the image cannot be read" +
                                        (reason.empty() ? std::string() : ": " + reason));
    }
    return std::move(*decoded);
}

Result<json> set_size_bounds(Window& window, const std::optional<SizeValue>& size,
                             std::optional<std::pair<int, int>> Window::Controls::*bound) {
    auto& controls = window.controls();
    // The member pointer selects either the minimum or the maximum bound. No size clears that
    // bound, and the window then applies both bounds together.
    controls.*bound = size ? std::optional(size->logical(scale_of(window))) : std::nullopt;
    window.apply_size_bounds();
    return json();
}

// Monitors and the pointer.
void add_monitor_commands(Application&, ShellCommands& table, auto command) {
    // Lists every monitor of the window's display, in the display's own order.
    table.push_back(command("available_monitors", on_window([](Window& window) -> Result<json> {
                                GdkDisplay* display = display_of(window);
                                json monitors = json::array();
                                for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
                                    monitors.push_back(
                                        monitor_json(gdk_display_get_monitor(display, i)));
                                return monitors;
                            })));
    table.push_back(command("current_monitor", on_window([](Window& window) -> Result<json> {
                                return monitor_json(current_monitor(window));
                            })));
    table.push_back(command("primary_monitor", on_window([](Window& window) -> Result<json> {
                                return monitor_json(primary_monitor(window));
                            })));
    // Reads its arguments by hand because it needs two coordinates rather than one value. Each
    // failure answers with its error before the window is looked up.
    table.push_back(command("monitor_from_point", [](ShellCall& call) {
        auto label = call.window_label();
        if (!label)
            return call.answer(label.error());
        auto x = call.arguments().required<double>("x");
        if (!x)
            return call.answer(x.error());
        auto y = call.arguments().required<double>("y");
        if (!y)
            return call.answer(y.error());
        auto window = call.find_window(*label);
        if (!window)
            return call.answer(window.error());
        // The point is in physical pixels; monitors compare in their own.
        GdkDisplay* display = display_of(**window);
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
            GdkMonitor* monitor = gdk_display_get_monitor(display, i);
            int scale = gdk_monitor_get_scale_factor(monitor);
            GdkRectangle geometry;
            gdk_monitor_get_geometry(monitor, &geometry);
            // Example: x 3000 on a scale-2 monitor becomes 1500, which lies inside a monitor whose
            // geometry spans 0 to 1920. The first matching monitor wins, and a point on no monitor
            // answers null.
            double px = *x / scale, py = *y / scale;
            if (px >= geometry.x && px < geometry.x + geometry.width && py >= geometry.y &&
                py < geometry.y + geometry.height)
                return call.answer(monitor_json(monitor));
        }
        call.answer(json());
    }));
    table.push_back(command("cursor_position", on_window([](Window& window) -> Result<json> {
                                GdkDevice* pointer = pointer_of(window);
                                if (!pointer)
                                    return Error{"no pointer device"};
                                int x = 0, y = 0;
                                // The pointer's logical screen position is scaled by the window's
                                // factor, not by the factor of the monitor under the pointer.
                                gdk_device_get_position(pointer, nullptr, &x, &y);
                                int scale = scale_of(window);
                                return position_json(x * scale, y * scale);
                            })));
}

} // namespace

// Reads the definition from the options argument and builds the window. A failure at either step
// answers with its error; success answers an empty value.
void create_window(ShellCall& call) {
    auto definition = read_window_options(call.arguments(), "options");
    if (!definition)
        return call.answer(definition.error());
    auto built = build_window(call.application(), std::move(*definition));
    if (!built)
        return call.answer(built.error());
    call.answer(json());
}

ShellCommands window_commands(Application& application) {
    ShellCommands table;
    // Every handler is bound to the application under its command name.
    auto command = [&application](std::string_view name, ShellHandler handler) {
        return shell_command(application, name, std::move(handler));
    };
    auto add = [&](std::string_view name, ShellHandler handler) {
        table.push_back(command(name, std::move(handler)));
    };

    add_monitor_commands(application, table, command);

    // Geometry, in physical pixels.
    add("inner_position", on_window([](Window& window) -> Result<json> {
            auto [x, y] = inner_origin(window);
            int scale = scale_of(window);
            return position_json(x * scale, y * scale);
        }));
    add("outer_position", on_window([](Window& window) -> Result<json> {
            GdkRectangle frame = outer_frame(window);
            int scale = scale_of(window);
            return position_json(frame.x * scale, frame.y * scale);
        }));
    add("inner_size", on_window([](Window& window) -> Result<json> {
            auto [width, height] = window.inner_size();
            return size_json(width, height);
        }));
    add("outer_size", on_window([](Window& window) -> Result<json> {
            GdkRectangle frame = outer_frame(window);
            int scale = scale_of(window);
            return size_json(frame.width * scale, frame.height * scale);
        }));
    add("scale_factor", on_window([](Window& window) -> Result<json> {
            return json(static_cast<double>(scale_of(window)));
        }));
    add("set_size", with_value<SizeValue>(read_size, [](Window& window, SizeValue& size) {
            auto [width, height] = size.logical(scale_of(window));
            // Both sides are kept at 1 or more, because gtk_window_resize accepts only positive
            // sizes.
            gtk_window_resize(gtk_of(window), std::max(width, 1), std::max(height, 1));
            return Result<json>(nullptr);
        }));
    add("set_position",
        with_value<PositionValue>(read_position, [](Window& window, PositionValue& position) {
            auto [x, y] = position.logical(scale_of(window));
            gtk_window_move(gtk_of(window), x, y);
            return Result<json>(nullptr);
        }));
    // A missing size clears the bound instead of setting it.
    add("set_min_size", with_value<std::optional<SizeValue>>(
                            read_optional_size, [](Window& window, std::optional<SizeValue>& size) {
                                return set_size_bounds(window, size, &Window::Controls::min_size);
                            }));
    add("set_max_size", with_value<std::optional<SizeValue>>(
                            read_optional_size, [](Window& window, std::optional<SizeValue>& size) {
                                return set_size_bounds(window, size, &Window::Controls::max_size);
                            }));
    add("set_size_constraints",
        with_value<SizeConstraints>(
            read_size_constraints, [](Window& window, SizeConstraints& constraints) {
                auto& controls = window.controls();
                // A missing side is filled only when the other side is given: minimums fall back
                // to 0 and maximums to G_MAXSHORT. A lone max_width of 800 therefore stores 800 ×
                // 32767, and giving neither side clears the bound.
                auto pair = [](std::optional<double> a, std::optional<double> b,
                               int fallback) -> std::optional<std::pair<int, int>> {
                    if (!a && !b)
                        return std::nullopt;
                    return std::pair{a ? static_cast<int>(*a) : fallback,
                                     b ? static_cast<int>(*b) : fallback};
                };
                controls.min_size = pair(constraints.min_width, constraints.min_height, 0);
                controls.max_size = pair(constraints.max_width, constraints.max_height, G_MAXSHORT);
                window.apply_size_bounds();
                return Result<json>(nullptr);
            }));
    add("center", act([](Window& window) {
            // Centres the outer frame in the work area of the window's monitor. For example, a
            // work area 1920 wide at x 0 and a frame 800 wide move the window to x 560. With no
            // monitor, nothing moves.
            GdkMonitor* monitor = current_monitor(window);
            if (!monitor)
                return;
            GdkRectangle area, frame = outer_frame(window);
            gdk_monitor_get_workarea(monitor, &area);
            gtk_window_move(gtk_of(window), area.x + (area.width - frame.width) / 2,
                            area.y + (area.height - frame.height) / 2);
        }));

    // States.
    add("is_maximized",
        flag([](Window& window) { return gtk_window_is_maximized(gtk_of(window)); }));
    // These states come from GDK's window state bits, so a window that is not realized reports
    // false.
    add("is_minimized",
        flag([](Window& window) { return (state_of(window) & GDK_WINDOW_STATE_ICONIFIED) != 0; }));
    add("is_fullscreen",
        flag([](Window& window) { return (state_of(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0; }));
    add("is_focused", flag([](Window& window) { return gtk_window_is_active(gtk_of(window)); }));
    add("is_decorated",
        flag([](Window& window) { return gtk_window_get_decorated(gtk_of(window)); }));
    add("is_resizable",
        flag([](Window& window) { return gtk_window_get_resizable(gtk_of(window)); }));
    add("is_closable",
        flag([](Window& window) { return gtk_window_get_deletable(gtk_of(window)); }));
    // GTK does not report these flags, so they are answered from the stored controls that the
    // setters below keep.
    add("is_maximizable", flag([](Window& window) { return window.controls().maximizable; }));
    add("is_minimizable", flag([](Window& window) { return window.controls().minimizable; }));
    add("is_visible",
        flag([](Window& window) { return gtk_widget_get_visible(widget_of(window)); }));
    add("is_enabled",
        flag([](Window& window) { return gtk_widget_get_sensitive(widget_of(window)); }));
    add("is_always_on_top", flag([](Window& window) { return window.controls().always_on_top; }));

    add("maximize", act([](Window& window) { window.set_maximized(true); }));
    add("unmaximize", act([](Window& window) { window.set_maximized(false); }));
    add("toggle_maximize", act([](Window& window) { window.toggle_maximized(); }));
    // What a double click on a drag region asks for: only a window that may
    // be maximized and resized changes.
    add("internal_toggle_maximize", act([](Window& window) {
            if (window.controls().maximizable && gtk_window_get_resizable(gtk_of(window)))
                window.toggle_maximized();
        }));
    add("minimize", act([](Window& window) { gtk_window_iconify(gtk_of(window)); }));
    add("unminimize", act([](Window& window) { gtk_window_deiconify(gtk_of(window)); }));
    add("set_fullscreen", set_flag([](Window& window, bool on) { window.set_fullscreen(on); }));
    // This platform has one kind of full screen.
    add("set_simple_fullscreen",
        set_flag([](Window& window, bool on) { window.set_fullscreen(on); }));
    // A missing monitor index leaves full screen. An index outside the display's monitors fails
    // before the window changes.
    add("set_fullscreen_on_monitor",
        with_value<std::optional<int>>(
            [](const CommandArguments& arguments, std::string_view name) {
                return arguments.optional<int>(name);
            },
            [](Window& window, std::optional<int>& monitor) -> Result<json> {
                if (!monitor) {
                    window.set_fullscreen(false);
                    return json();
                }
                if (*monitor < 0 || *monitor >= gdk_display_get_n_monitors(display_of(window)))
                    return Error{"monitor not found"};
                window.set_fullscreen_on_monitor(*monitor);
                return json();
            }));
    add("set_decorations",
        set_flag([](Window& window, bool on) { gtk_window_set_decorated(gtk_of(window), on); }));
    add("set_resizable",
        set_flag([](Window& window, bool on) { gtk_window_set_resizable(gtk_of(window), on); }));
    add("set_closable",
        set_flag([](Window& window, bool on) { gtk_window_set_deletable(gtk_of(window), on); }));
    add("set_maximizable", set_flag([](Window& window, bool on) {
            window.controls().maximizable = on;
            window.apply_functions();
        }));
    add("set_minimizable", set_flag([](Window& window, bool on) {
            window.controls().minimizable = on;
            window.apply_functions();
        }));
    // The flag is stored so that is_always_on_top can answer from the controls.
    add("set_always_on_top", set_flag([](Window& window, bool on) {
            window.controls().always_on_top = on;
            gtk_window_set_keep_above(gtk_of(window), on);
        }));
    add("set_always_on_bottom", set_flag([](Window& window, bool on) {
            window.controls().always_on_bottom = on;
            gtk_window_set_keep_below(gtk_of(window), on);
        }));
    // Sticking a window shows it on every workspace. The flag is stored because GTK does not
    // report it.
    add("set_visible_on_all_workspaces", set_flag([](Window& window, bool on) {
            window.controls().visible_on_all_workspaces = on;
            if (on)
                gtk_window_stick(gtk_of(window));
            else
                gtk_window_unstick(gtk_of(window));
        }));
    add("set_skip_taskbar", set_flag([](Window& window, bool on) {
            gtk_window_set_skip_taskbar_hint(gtk_of(window), on);
        }));
    add("set_focusable",
        set_flag([](Window& window, bool on) { gtk_window_set_accept_focus(gtk_of(window), on); }));
    add("set_enabled",
        set_flag([](Window& window, bool on) { gtk_widget_set_sensitive(widget_of(window), on); }));
    add("set_focus",
        act([](Window& window) { gtk_window_present_with_time(gtk_of(window), event_time()); }));
    add("set_title",
        with_value<std::string>(read_plain<std::string>, [](Window& window, std::string& title) {
            gtk_window_set_title(gtk_of(window), title.c_str());
            return Result<json>(nullptr);
        }));
    add("title", on_window([](Window& window) -> Result<json> {
            // A window without a title answers an empty string rather than null.
            const char* title = gtk_window_get_title(gtk_of(window));
            return json(title ? title : "");
        }));
    add("theme", on_window([&application](Window& window) -> Result<json> {
            return json(theme_name(application.effective_theme(window)));
        }));
    add("set_theme",
        with_value<std::optional<Theme>>(
            read_optional_theme, [&application](Window& window, std::optional<Theme>& theme) {
                application.set_window_theme(window, theme);
                return Result<json>(nullptr);
            }));

    // Visibility and life.
    add("show", act([](Window& window) { gtk_widget_show_all(widget_of(window)); }));
    add("hide", act([](Window& window) { gtk_widget_hide(widget_of(window)); }));
    // A close goes through the window's observers, which may veto it.
    add("close", act([](Window& window) { window.request_close(); }));
    add("destroy", act([](Window& window) { window.close(); }));
    add("create", create_window);
    // Answers the labels of all windows in the application's registry at the time of the call.
    add("get_all_windows", [](ShellCall& call) {
        json labels = json::array();
        for (auto& window : call.application().windows().snapshot())
            labels.push_back(window->label());
        call.answer(labels);
    });

    // The pointer.
    add("set_cursor_icon",
        with_value<std::string>(read_cursor_icon, [](Window& window, std::string& name) {
            // The name is stored first, because set_cursor reads it back from the controls.
            window.controls().cursor_name = name;
            set_cursor(window);
            return Result<json>(nullptr);
        }));
    add("set_cursor_visible", set_flag([](Window& window, bool on) {
            window.controls().cursor_visible = on;
            set_cursor(window);
        }));
    // The position is relative to the client area, so it is converted to logical pixels and offset
    // by the inner origin to reach screen coordinates. Example: (100, 50) at scale 2 in a window
    // whose origin is (300, 200) warps to (350, 225).
    add("set_cursor_position",
        with_value<PositionValue>(read_position, [](Window& window, PositionValue& position) {
            GdkDevice* pointer = pointer_of(window);
            if (!pointer)
                return Result<json>(Error{"no pointer device"});
            auto [x, y] = position.logical(scale_of(window));
            auto [origin_x, origin_y] = inner_origin(window);
            gdk_device_warp(pointer, gtk_window_get_screen(gtk_of(window)), origin_x + x,
                            origin_y + y);
            return Result<json>(nullptr);
        }));
    add("set_cursor_grab", with_value<bool>(read_plain<bool>, [](Window& window, bool& on) {
            GdkSeat* seat = gdk_display_get_default_seat(display_of(window));
            GdkWindow* gdk_window = gtk_widget_get_window(widget_of(window));
            // Releasing always answers success. Grabbing needs a seat and a realized window, and
            // any grab result other than success answers an error.
            if (!on) {
                if (seat)
                    gdk_seat_ungrab(seat);
                return Result<json>(json());
            }
            if (!seat || !gdk_window ||
                gdk_seat_grab(seat, gdk_window, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr,
                              nullptr, nullptr, nullptr) != GDK_GRAB_SUCCESS)
                return Result<json>(Error{"the cursor cannot be grabbed"});
            return Result<json>(json());
        }));
    add("set_ignore_cursor_events", set_flag([](Window& window, bool on) {
            window.controls().ignore_cursor_events = on;
            // An empty input shape lets pointer events pass through the window; a null region
            // restores the normal input shape.
            if (on) {
                cairo_region_t* empty = cairo_region_create();
                gtk_widget_input_shape_combine_region(widget_of(window), empty);
                cairo_region_destroy(empty);
            } else {
                gtk_widget_input_shape_combine_region(widget_of(window), nullptr);
            }
        }));
    add("start_dragging", act([](Window& window) {
            // Button 1 and the pointer's current screen position hand the move over to the window
            // manager.
            begin_drag(window, [&window](int x, int y) {
                gtk_window_begin_move_drag(gtk_of(window), 1, x, y, event_time());
            });
        }));
    add("start_resize_dragging",
        with_value<ResizeDirection>(
            read_resize_direction, [](Window& window, ResizeDirection& direction) {
                begin_drag(window, [&window, direction](int x, int y) {
                    gtk_window_begin_resize_drag(gtk_of(window), edge_of(direction), 1, x, y,
                                                 event_time());
                });
                return Result<json>(nullptr);
            }));

    // The desktop around the window.
    add("request_user_attention",
        with_value<Attention>(read_attention, [](Window& window, Attention& attention) {
            // Any attention level other than none sets the urgency hint, the only kind GTK has.
            gtk_window_set_urgency_hint(gtk_of(window), attention != Attention::none);
            return Result<json>(nullptr);
        }));
    add("set_progress_bar", with_value<LauncherProgress>(
                                read_progress, [&application](Window&, LauncherProgress& progress) {
                                    LauncherUpdate update;
                                    update.progress_visible = progress.visible;
                                    update.progress = progress.fraction;
                                    return send_launcher_update(application, update);
                                }));
    add("set_badge_count", with_value<std::optional<long long>>(
                               [](const CommandArguments& arguments, std::string_view name) {
                                   return arguments.optional<long long>(name);
                               },
                               [&application](Window&, std::optional<long long>& count) {
                                   LauncherUpdate update;
                                   // A missing count or a count of 0 hides the badge.
                                   update.count_visible = count.has_value() && *count != 0;
                                   update.count = count.value_or(0);
                                   return send_launcher_update(application, update);
                               }));
    // The icon is decoded while the arguments are read, so a bad image fails before the window
    // changes.
    add("set_icon", with_value<GObjectPtr<GdkPixbuf>>(
                        [&application](const CommandArguments& arguments, std::string_view name) {
                            return read_icon(application, arguments, name);
                        },
                        [](Window& window, GObjectPtr<GdkPixbuf>& icon) {
                            gtk_window_set_icon(gtk_of(window), icon.get());
                            return Result<json>(nullptr);
                        }));
    add("set_background_color",
        with_value<std::optional<RgbaColor>>(read_optional_color,
                                             [](Window& window, std::optional<RgbaColor>& color) {
                                                 // No color removes the override instead of setting
                                                 // one.
                                                 set_window_background(window, color);
                                                 return Result<json>(nullptr);
                                             }));

    // What this platform has no counterpart for: content protection, shadows,
    // window effects and title-bar styles.
    for (std::string_view name :
         {"set_content_protected", "set_shadow", "set_effects", "set_title_bar_style"})
        add(name, does_nothing());
    return table;
}

} // namespace veyra
