/*
 * Turns the raw JSON members of a menu command's arguments into typed values: menu kinds,
 * references to existing objects, item lists, icon sources, positions and accelerators. Each
 * public function returns an Argument that pairs a name with a reader lambda, which takes its
 * member from CommandArguments and reports failures through arguments.fail, so every error names
 * the member. read_reference and is_single_item are also used by the command code when it builds
 * items. menu_items only checks the outer shape and keeps the JSON as given.
 */
#include "access/families/menu_arguments.h"

#include <cstdint>
#include <utility>

namespace veyra {
namespace {

// Looks the text up with menu_kind_named and turns an empty answer into a failure that quotes the
// text, so "Widget" gives: unknown menu kind "Widget".
Result<MenuKind> kind_named(const CommandArguments& arguments, std::string_view member,
                            const std::string& name) {
    auto kind = menu_kind_named(name);
    if (!kind)
        return arguments.fail(member, "unknown menu kind \"" + name + "\"");
    return *kind;
}

} // namespace

Argument<MenuKind> menu_kind(std::string_view name) {
    return {name,
            [](const CommandArguments& arguments, std::string_view member) -> Result<MenuKind> {
                // The member must be present as a string before its text is looked up as a kind.
                VEYRA_ASSIGN_OR_RETURN(text, arguments.required<std::string>(member));
                return kind_named(arguments, member, text);
            }};
}

// There are three outcomes: a reference; a failure when the value has the shape of a reference but
// is malformed; or an empty optional when the value is neither an array nor an object with `rid`.
// An empty optional lets callers treat the value as the options of a new item.
Result<std::optional<MenuReference>> read_reference(const CommandArguments& arguments,
                                                    std::string_view member,
                                                    const nlohmann::json& value) {
    const nlohmann::json* rid = nullptr;
    const nlohmann::json* kind = nullptr;
    if (value.is_array()) {
        // An array counts only with exactly two entries, an unsigned number followed by a string.
        // So [5, "MenuItem", 1] or [-1, "Menu"] is refused here, not passed on as options.
        if (value.size() != 2 || !value[0].is_number_unsigned() || !value[1].is_string())
            return arguments.fail(member, "a menu item reference must be [rid, kind]");
        rid = &value[0];
        kind = &value[1];
    } else if (value.is_object() && value.contains("rid")) {
        rid = &value["rid"];
        if (!rid->is_number_unsigned() || !value.contains("kind") || !value["kind"].is_string())
            return arguments.fail(member,
                                  "a menu item reference must have a numeric `rid` and a `kind`");
        kind = &value["kind"];
    } else {
        return std::optional<MenuReference>();
    }
    // The rid is kept as a full 64-bit value. Range and kind are checked later, when the reference
    // is looked up.
    VEYRA_ASSIGN_OR_RETURN(named, kind_named(arguments, member, kind->get<std::string>()));
    return std::optional<MenuReference>(MenuReference{rid->get<std::uint64_t>(), named});
}

Argument<MenuReference> item_reference(std::string_view name) {
    return {
        name,
        [](const CommandArguments& arguments, std::string_view member) -> Result<MenuReference> {
            VEYRA_ASSIGN_OR_RETURN(value, arguments.required<nlohmann::json>(member));
            VEYRA_ASSIGN_OR_RETURN(reference, read_reference(arguments, member, value));
            if (reference)
                return *reference;
            // No reference was found, so the message depends on the shape: an object here lacked
            // `rid`, and anything else was neither form.
            if (value.is_object())
                return arguments.fail(member, "a menu item reference must be [rid, kind]");
            return arguments.fail(member,
                                  "a menu item must be a reference or an object of options");
        }};
}

bool is_single_item(const nlohmann::json& value) {
    // An object, or a non-empty array whose first entry is a number, is one item. Any other array,
    // including [], is a list. So [1, "MenuItem"] is a single reference, while [[1, "MenuItem"]]
    // is a list holding one.
    return value.is_object() || (value.is_array() && !value.empty() && value[0].is_number());
}

Argument<nlohmann::json> menu_items(std::string_view name) {
    return {
        name,
        [](const CommandArguments& arguments, std::string_view member) -> Result<nlohmann::json> {
            VEYRA_ASSIGN_OR_RETURN(value, arguments.required<nlohmann::json>(member));
            // Only the outer shape is checked here; the entries are read when the items are built.
            if (!is_single_item(value) && !value.is_array())
                return arguments.fail(member, not_items_reason);
            return value;
        }};
}

Result<IconSource> read_icon_source(const nlohmann::json& value) {
    // Null clears the icon. Anything else must be a form that read_icon accepts, and the texts of
    // menu_icon_forms word its refusals.
    if (value.is_null())
        return IconSource();
    VEYRA_ASSIGN_OR_RETURN(icon, read_icon(value, menu_icon_forms));
    return IconSource(std::move(icon));
}

Argument<IconSource> menu_icon(std::string_view name) {
    return {name,
            [](const CommandArguments& arguments, std::string_view member) -> Result<IconSource> {
                const nlohmann::json* value = arguments.find(member);
                // An absent member is read as null, so leaving out `icon` means no icon rather
                // than a failure.
                return read_icon_source(value ? *value : nlohmann::json());
            }};
}

Argument<std::optional<MenuPoint>> menu_point(std::string_view name) {
    return {name,
            [](const CommandArguments& arguments,
               std::string_view member) -> Result<std::optional<MenuPoint>> {
                const nlohmann::json* at = arguments.find(member);
                if (!at || at->is_null())
                    return std::optional<MenuPoint>();
                const nlohmann::json* inner = at;
                bool physical = false;
                // A wrapper counts only when it is an object with exactly one member, named
                // Logical or Physical. {"Physical": {"x": 3, "y": 4}} gives the physical point (3,
                // 4), while a bare {x, y} stays logical.
                if (at->is_object() && at->size() == 1 &&
                    (at->contains("Logical") || at->contains("Physical"))) {
                    physical = at->contains("Physical");
                    // The wrapper has one member, so begin() reaches the one that was named.
                    inner = &at->begin().value();
                }
                if (!inner->is_object() || !inner->contains("x") || !inner->contains("y") ||
                    !(*inner)["x"].is_number() || !(*inner)["y"].is_number())
                    return arguments.fail(member,
                                          "a position must be an object with numbers x and y");
                return std::optional<MenuPoint>(
                    MenuPoint{(*inner)["x"].get<double>(), (*inner)["y"].get<double>(), physical});
            }};
}

Argument<std::optional<Accelerator>> menu_accelerator(std::string_view name) {
    return {name,
            [](const CommandArguments& arguments,
               std::string_view member) -> Result<std::optional<Accelerator>> {
                VEYRA_ASSIGN_OR_RETURN(text, arguments.optional<std::string>(member));
                if (!text)
                    return std::optional<Accelerator>();
                // Present text must parse as an accelerator, or the command fails.
                VEYRA_ASSIGN_OR_RETURN(accelerator, parse_accelerator(*text));
                return std::optional<Accelerator>(std::move(accelerator));
            }};
}

} // namespace veyra
