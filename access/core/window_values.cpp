/*
 * Reads the JSON arguments of window and web-view commands into typed values and writes sizes and
 * positions back as JSON. Public readers take a CommandArguments and a member name, and every
 * failure goes through arguments.fail for that name, so one bad member rejects the whole call. The
 * unnamed-namespace helpers do the shared work: finding a member, unwrapping the Logical/Physical
 * pixel wrapper, pulling numbers, strings and booleans out of objects, parsing colours, and
 * matching names against the cursor and resize-direction tables. The window and web-view option
 * readers first take the required label, then fill a definition field by field from whatever keys
 * are present.
 */
#include "access/core/window_values.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace veyra {
namespace {

using nlohmann::json;

Result<const json*> member_of(const CommandArguments& arguments, std::string_view name) {
    const json* member = arguments.find(name);
    // For an absent member, the error comes from arguments.required<json> for the same name, so
    // the failure text matches every other required argument.
    if (!member)
        return arguments.required<json>(name).error();
    return member;
}

Result<const json*> object_member(const CommandArguments& arguments, std::string_view name) {
    auto member = member_of(arguments, name);
    // A present member of any other type fails here, with its JSON type name in the message.
    if (member && !(*member)->is_object())
        return arguments.fail(name,
                              std::string("expected an object, found ") + (*member)->type_name());
    return member;
}

std::optional<double> number_member(const json& object, const char* key) {
    auto found = object.find(key);
    // A missing key and a non-number value both give nothing, so callers cannot tell them apart
    // and fall back to their defaults.
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

// {"Logical": inner} / {"Physical": inner} / inner.
Result<std::pair<PixelUnit, const json*>> unit_and_inner(const json& value) {
    // A non-object, such as an array or a bare number, is rejected before any unwrapping is tried.
    if (!value.is_object())
        return Error{std::string("expected an object, found ") + value.type_name()};
    // The value is unwrapped only when its single key is "Logical" or "Physical": {"Physical":
    // {"width": 800, "height": 600}} gives physical and the inner object. An object with more
    // keys, or with one key of any other name, is itself the logical value.
    if (value.size() == 1) {
        if (auto logical = value.find("Logical"); logical != value.end())
            return std::pair{PixelUnit::logical, &*logical};
        if (auto physical = value.find("Physical"); physical != value.end())
            return std::pair{PixelUnit::physical, &*physical};
    }
    return std::pair{PixelUnit::logical, &value};
}

template <typename Value>
Result<Value> read_pair(const CommandArguments& arguments, std::string_view name, const char* first,
                        const char* second) {
    VEYRA_ASSIGN_OR_RETURN(member, member_of(arguments, name));
    auto split = unit_and_inner(*member);
    if (!split)
        return arguments.fail(name, split.error().message);
    auto [unit, inner] = *split;
    // A wrapper whose inner value is not an object yields no numbers, so it fails with the same
    // "expected numbers" message as a missing key.
    auto a = inner->is_object() ? number_member(*inner, first) : std::nullopt;
    auto b = inner->is_object() ? number_member(*inner, second) : std::nullopt;
    if (!a || !b)
        return arguments.fail(name,
                              std::string("expected numbers `") + first + "` and `" + second + "`");
    // Only numbers nlohmann reports as numbers reach this point; infinities and NaN are still
    // rejected here.
    if (!std::isfinite(*a) || !std::isfinite(*b))
        return arguments.fail(name, "expected finite numbers");
    return Value{unit, *a, *b};
}

std::pair<int, int> to_logical(PixelUnit unit, double a, double b, int scale) {
    // A scale below 1 is treated as 1, so the division below never uses zero or a negative factor.
    if (scale < 1)
        scale = 1;
    // Physical values are divided by the scale and rounded half away from zero: 1921 physical
    // pixels at scale 2 give lround(960.5) = 961. Logical values are only rounded, so 100.4 gives
    // 100.
    if (unit == PixelUnit::physical)
        return {static_cast<int>(std::lround(a / scale)), static_cast<int>(std::lround(b / scale))};
    return {static_cast<int>(std::lround(a)), static_cast<int>(std::lround(b))};
}

std::optional<RgbaColor> parse_hex_color(std::string_view text) {
    if (text.empty() || text[0] != '#')
        return std::nullopt;
    text.remove_prefix(1);
    // Alpha starts at 255, so the three- and six-digit forms give an opaque colour; only the
    // eight-digit form overwrites channel 3.
    std::array<int, 4> channels{0, 0, 0, 255};
    if (text.size() == 3) {
        for (std::size_t i = 0; i < 3; ++i) {
            int digit = g_ascii_xdigit_value(text[i]);
            if (digit < 0)
                return std::nullopt;
            // Multiplying by 17 repeats the digit: "#abc" gives 0xaa, 0xbb, 0xcc, which is 170,
            // 187, 204.
            channels[i] = digit * 17;
        }
    } else if (text.size() == 6 || text.size() == 8) {
        // Each pair of digits fills one channel, so six digits fill channels 0 to 2 and eight fill
        // 0 to 3.
        for (std::size_t i = 0; i < text.size() / 2; ++i) {
            int high = g_ascii_xdigit_value(text[2 * i]),
                low = g_ascii_xdigit_value(text[2 * i + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            channels[i] = high * 16 + low;
        }
    } else {
        // Any other length after the "#" fails, four digits included.
        return std::nullopt;
    }
    return RgbaColor{static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
                     static_cast<std::uint8_t>(channels[2]),
                     static_cast<std::uint8_t>(channels[3])};
}

std::optional<RgbaColor> parse_color(const json& value) {
    if (value.is_string())
        return parse_hex_color(value.get<std::string>());
    // Non-string values go through CommandArguments::byte_array. Only three or four channels are
    // accepted, and three channels give alpha 255.
    auto channels = CommandArguments::byte_array(value);
    if (!channels || (channels->size() != 3 && channels->size() != 4))
        return std::nullopt;
    std::uint8_t alpha = channels->size() == 4 ? (*channels)[3] : 255;
    return RgbaColor{(*channels)[0], (*channels)[1], (*channels)[2], alpha};
}

// The cursor icons pages can name, and the CSS name each stands for.
struct CursorName {
    std::string_view icon;
    std::string_view css;
};
// Lookup is a linear search for the first entry with an exact, case-sensitive icon name. Several
// icons share one CSS name: "arrow" and "default" both give "default", and "hand" and "pointer"
// both give "pointer".
constexpr CursorName cursor_names[] = {
    {"default", "default"},
    {"arrow", "default"},
    {"crosshair", "crosshair"},
    {"hand", "pointer"},
    {"pointer", "pointer"},
    {"move", "move"},
    {"text", "text"},
    {"wait", "wait"},
    {"help", "help"},
    {"progress", "progress"},
    {"notAllowed", "not-allowed"},
    {"contextMenu", "context-menu"},
    {"cell", "cell"},
    {"verticalText", "vertical-text"},
    {"alias", "alias"},
    {"copy", "copy"},
    {"noDrop", "no-drop"},
    {"grab", "grab"},
    {"grabbing", "grabbing"},
    {"allScroll", "all-scroll"},
    {"zoomIn", "zoom-in"},
    {"zoomOut", "zoom-out"},
    {"eResize", "e-resize"},
    {"nResize", "n-resize"},
    {"neResize", "ne-resize"},
    {"nwResize", "nw-resize"},
    {"sResize", "s-resize"},
    {"seResize", "se-resize"},
    {"swResize", "sw-resize"},
    {"wResize", "w-resize"},
    {"ewResize", "ew-resize"},
    {"nsResize", "ns-resize"},
    {"neswResize", "nesw-resize"},
    {"nwseResize", "nwse-resize"},
    {"colResize", "col-resize"},
    {"rowResize", "row-resize"},
};

struct DirectionName {
    std::string_view name;
    ResizeDirection direction;
};
// Names must match exactly, capital letters included: "east" or "north_east" is rejected.
constexpr DirectionName direction_names[] = {
    {"East", ResizeDirection::east},
    {"North", ResizeDirection::north},
    {"NorthEast", ResizeDirection::north_east},
    {"NorthWest", ResizeDirection::north_west},
    {"South", ResizeDirection::south},
    {"SouthEast", ResizeDirection::south_east},
    {"SouthWest", ResizeDirection::south_west},
    {"West", ResizeDirection::west},
};

// The target is left unchanged when the key is absent or not a boolean. It can be any type
// assignable from bool, so it works for plain and optional flags alike.
template <typename T> void read_bool(const json& object, const char* key, T& target) {
    if (auto found = object.find(key); found != object.end() && found->is_boolean())
        target = found->get<bool>();
}

std::optional<std::string> string_member(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// The start address of a web view from an options object: an absolute URL is
// external, anything else a path inside the application (the index page when
// none is given).
StartAddress address_from(const json& options) {
    // A missing or non-string "url" falls back to the index page. Any text containing "://" counts
    // as absolute, and everything else, such as "settings.html", is a path inside the application.
    std::string url = string_member(options, "url").value_or("index.html");
    bool absolute = url.find("://") != std::string::npos;
    return StartAddress{absolute ? StartAddress::Kind::external : StartAddress::Kind::internal,
                        url};
}

// The web-view options an options object may set.
Status read_webview_attributes(const CommandArguments& arguments, std::string_view name,
                               const json& options, WebViewOptions& webview) {
    read_bool(options, "transparent", webview.transparent);
    read_bool(options, "incognito", webview.private_browsing);
    read_bool(options, "focus", webview.focus);
    read_bool(options, "dragDropEnabled", webview.drag_drop_handling);
    read_bool(options, "zoomHotkeysEnabled", webview.zoom_hotkeys);
    read_bool(options, "devtools", webview.developer_tools);
    // Unlike the flags above, these two are always assigned, so an absent or non-string key clears
    // any value the options held before.
    webview.user_agent = string_member(options, "userAgent");
    webview.proxy_address = string_member(options, "proxyUrl");
    // An absent or null colour leaves the default; any other value that parse_color rejects fails
    // the whole options read.
    if (auto color = options.find("backgroundColor"); color != options.end() && !color->is_null()) {
        auto parsed = parse_color(*color);
        if (!parsed)
            return arguments.fail(name, "`backgroundColor` is not a colour");
        webview.background_color = *parsed;
    }
    return {};
}

Result<const json*> options_object(const CommandArguments& arguments, std::string_view name,
                                   std::string& label) {
    VEYRA_ASSIGN_OR_RETURN(member, object_member(arguments, name));
    const json& options = *member;
    auto found = string_member(options, "label");
    // The label must be a string; a missing label fails the call before any other option is read,
    // and the out-parameter is written only on success.
    if (!found)
        return arguments.fail(name, "missing text `label`");
    label = *found;
    return &options;
}

} // namespace

std::pair<int, int> SizeValue::logical(int scale) const {
    return to_logical(unit, width, height, scale);
}

std::pair<int, int> PositionValue::logical(int scale) const {
    return to_logical(unit, x, y, scale);
}

Result<SizeValue> read_size(const CommandArguments& arguments, std::string_view name) {
    auto size = read_pair<SizeValue>(arguments, name, "width", "height");
    // Errors from read_pair pass through unchanged; only a successfully read size is checked for
    // negative dimensions. Zero is allowed.
    if (size && (size->width < 0 || size->height < 0))
        return arguments.fail(name, "a size cannot be negative");
    return size;
}

Result<std::optional<SizeValue>> read_optional_size(const CommandArguments& arguments,
                                                    std::string_view name) {
    const json* member = arguments.find(name);
    // Absent and null both succeed with an empty optional; any other value must be a valid size or
    // the call fails.
    if (!member || member->is_null())
        return std::optional<SizeValue>();
    VEYRA_ASSIGN_OR_RETURN(size, read_size(arguments, name));
    return std::optional<SizeValue>(size);
}

Result<PositionValue> read_position(const CommandArguments& arguments, std::string_view name) {
    return read_pair<PositionValue>(arguments, name, "x", "y");
}

Result<std::optional<RgbaColor>> read_optional_color(const CommandArguments& arguments,
                                                     std::string_view name) {
    const json* member = arguments.find(name);
    if (!member || member->is_null())
        return std::optional<RgbaColor>();
    auto color = parse_color(*member);
    if (!color)
        return arguments.fail(name, "expected [r, g, b], [r, g, b, a] with channels 0 to 255, "
                                    "or a \"#rrggbb\" text");
    return std::optional<RgbaColor>(*color);
}

Result<std::string> read_cursor_icon(const CommandArguments& arguments, std::string_view name) {
    VEYRA_ASSIGN_OR_RETURN(icon, arguments.required<std::string>(name));
    for (const auto& entry : cursor_names)
        if (entry.icon == icon)
            return std::string(entry.css);
    return arguments.fail(name, "unknown cursor icon `" + icon + "`");
}

Result<ResizeDirection> read_resize_direction(const CommandArguments& arguments,
                                              std::string_view name) {
    VEYRA_ASSIGN_OR_RETURN(text, arguments.required<std::string>(name));
    for (const auto& entry : direction_names)
        if (entry.name == text)
            return entry.direction;
    return arguments.fail(name, "unknown resize direction `" + text + "`");
}

Result<Attention> read_attention(const CommandArguments& arguments, std::string_view name) {
    const json* member = arguments.find(name);
    if (!member || member->is_null())
        return Attention::none;
    // An object supplies its "type" string; a bare string is also accepted. Any other shape leaves
    // type empty, which matches neither name below and so fails.
    std::optional<std::string> type;
    if (member->is_object())
        type = string_member(*member, "type");
    else if (member->is_string())
        type = member->get<std::string>();
    // Comparison is exact and case-sensitive, so {"type": "critical"} fails.
    if (type == "Informational")
        return Attention::informational;
    if (type == "Critical")
        return Attention::critical;
    return arguments.fail(name, "expected null or an object whose `type` is \"Informational\" or "
                                "\"Critical\"");
}

Result<std::optional<Theme>> read_optional_theme(const CommandArguments& arguments,
                                                 std::string_view name) {
    VEYRA_ASSIGN_OR_RETURN(text, arguments.optional<std::string>(name));
    if (!text)
        return std::optional<Theme>();
    // Text other than the two theme names fails, unlike read_window_options, which only ignores
    // such text.
    if (auto theme = theme_named(*text))
        return theme;
    return arguments.fail(name, "expected null, \"light\" or \"dark\"");
}

std::optional<Theme> theme_named(std::string_view name) {
    if (name == "light")
        return Theme::light;
    if (name == "dark")
        return Theme::dark;
    return std::nullopt;
}

const char* theme_name(Theme theme) {
    // Every theme other than dark reports "light".
    return theme == Theme::dark ? "dark" : "light";
}

Result<SizeConstraints> read_size_constraints(const CommandArguments& arguments,
                                              std::string_view name) {
    VEYRA_ASSIGN_OR_RETURN(member, object_member(arguments, name));
    const json& value = *member;
    SizeConstraints constraints;
    // The four bounds are read through pointers to members, so one loop handles each key in the
    // same way.
    struct Bound {
        const char* key;
        std::optional<double> SizeConstraints::*field;
    };
    for (auto [key, field] : {Bound{"minWidth", &SizeConstraints::min_width},
                              Bound{"minHeight", &SizeConstraints::min_height},
                              Bound{"maxWidth", &SizeConstraints::max_width},
                              Bound{"maxHeight", &SizeConstraints::max_height}}) {
        auto found = value.find(key);
        // Absent or null keys leave their bound empty, meaning no bound.
        if (found == value.end() || found->is_null())
            continue;
        // A non-number or a negative value fails and names the key: {"minWidth": -1} reports
        // "`minWidth` is not a size". Zero is accepted.
        if (!found->is_number() || found->get<double>() < 0)
            return arguments.fail(name, std::string("`") + key + "` is not a size");
        constraints.*field = found->get<double>();
    }
    return constraints;
}

Result<LauncherProgress> read_progress(const CommandArguments& arguments, std::string_view name) {
    VEYRA_ASSIGN_OR_RETURN(member, object_member(arguments, name));
    const json& value = *member;
    LauncherProgress progress;
    if (auto status = value.find("status"); status != value.end() && !status->is_null()) {
        static constexpr std::string_view shown[] = {"normal", "indeterminate", "paused", "error"};
        // A non-string status becomes empty text, which matches nothing and fails as unknown.
        std::string text = status->is_string() ? status->get<std::string>() : "";
        if (text == "none")
            progress.visible = false;
        else if (std::find(std::begin(shown), std::end(shown), text) != std::end(shown))
            progress.visible = true;
        else
            return arguments.fail(name, "unknown progress status");
    }
    // Status and progress are read independently; either may be absent, which leaves that part of
    // the bar unchanged.
    if (auto percent = value.find("progress"); percent != value.end() && !percent->is_null()) {
        if (!percent->is_number() || percent->get<double>() < 0 || percent->get<double>() > 100)
            return arguments.fail(name, "`progress` is not a number from 0 to 100");
        // The percentage is stored as a fraction: 25 becomes 0.25, and both 0 and 100 are allowed.
        progress.fraction = percent->get<double>() / 100.0;
    }
    return progress;
}

Result<WindowDefinition> read_window_options(const CommandArguments& arguments,
                                             std::string_view name) {
    WindowDefinition definition;
    // The label is read first, so an options object without one fails before any other field is
    // touched.
    VEYRA_ASSIGN_OR_RETURN(found, options_object(arguments, name, definition.label));
    const json& options = *found;
    definition.address = address_from(options);

    WindowAttributes& window = definition.window;
    if (auto title = string_member(options, "title"))
        window.title = *title;
    // A missing width or height keeps the default already in WindowAttributes.
    window.inner_width = number_member(options, "width").value_or(window.inner_width);
    window.inner_height = number_member(options, "height").value_or(window.inner_height);
    auto x = number_member(options, "x"), y = number_member(options, "y");
    // The position is set only when both coordinates are numbers; a lone x or y is ignored.
    if (x && y)
        window.position = std::pair{*x, *y};
    auto min_width = number_member(options, "minWidth"),
         min_height = number_member(options, "minHeight");
    // One given bound is enough: {"minWidth": 300} gives a minimum of (300, 0), and a lone maximum
    // fills the other side with 1e5.
    if (min_width || min_height)
        window.min_inner_size = std::pair{min_width.value_or(0), min_height.value_or(0)};
    auto max_width = number_member(options, "maxWidth"),
         max_height = number_member(options, "maxHeight");
    if (max_width || max_height)
        window.max_inner_size = std::pair{max_width.value_or(1e5), max_height.value_or(1e5)};
    read_bool(options, "resizable", window.resizable);
    read_bool(options, "minimizable", window.minimizable);
    read_bool(options, "maximizable", window.maximizable);
    read_bool(options, "closable", window.closable);
    read_bool(options, "maximized", window.maximized);
    read_bool(options, "fullscreen", window.fullscreen);
    read_bool(options, "visible", window.visible);
    read_bool(options, "decorations", window.decorations);
    read_bool(options, "transparent", window.transparent);
    read_bool(options, "alwaysOnTop", window.always_on_top);
    read_bool(options, "alwaysOnBottom", window.always_on_bottom);
    read_bool(options, "focus", window.focused);
    read_bool(options, "focusable", window.focusable);
    read_bool(options, "skipTaskbar", window.skip_taskbar);
    read_bool(options, "visibleOnAllWorkspaces", window.visible_on_all_workspaces);
    // A theme string other than "light" or "dark" sets no theme without failing, and a non-string
    // theme is skipped.
    if (auto theme = string_member(options, "theme"))
        definition.theme = theme_named(*theme);

    // Web-view attributes come last, and "transparent" and "focus" are read into both the window
    // and the web view. A background colour is copied to the window as well.
    VEYRA_RETURN_IF_ERROR(read_webview_attributes(arguments, name, options, definition.webview));
    if (definition.webview.background_color)
        definition.window_background_color = definition.webview.background_color;
    return definition;
}

Result<WebViewDefinitionValue> read_webview_options(const CommandArguments& arguments,
                                                    std::string_view name) {
    WebViewDefinitionValue value;
    VEYRA_ASSIGN_OR_RETURN(found, options_object(arguments, name, value.definition.label));
    const json& options = *found;
    value.definition.address = address_from(options);
    VEYRA_RETURN_IF_ERROR(
        read_webview_attributes(arguments, name, options, value.definition.webview));
    // The position defaults to 0,0, while width and height stay empty when not given.
    value.placement.x = number_member(options, "x").value_or(0);
    value.placement.y = number_member(options, "y").value_or(0);
    value.placement.width = number_member(options, "width");
    value.placement.height = number_member(options, "height");
    return value;
}

nlohmann::json size_json(int width, int height) {
    // Both answers build plain objects, such as {"width": 800, "height": 600}, without any Logical
    // or Physical wrapper.
    return {{"width", width}, {"height", height}};
}

nlohmann::json position_json(int x, int y) {
    return {{"x", x}, {"y", y}};
}

} // namespace veyra
