#pragma once

#include "access/core/accelerator.h"
#include "access/core/menu_model.h"
#include "access/families/icon_argument.h"
#include "access/families/menu_family.h"
#include "shell/core/command.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace veyra {

// How the menu commands read their arguments. Reading checks each value on
// its own; resource ids are only resolved afterwards, by the commands.

// A menu kind named on the page: "Menu", "Submenu", "MenuItem", ...
Argument<MenuKind> menu_kind(std::string_view name);

// A menu object the page names by resource id and kind. The id is kept as
// given, so that one too large for the table is refused as an unknown id.
struct MenuReference {
    std::uint64_t rid = 0;
    MenuKind kind = MenuKind::item;
};

// A reference given as [rid, kind] or {rid, kind}; nothing when the value is
// neither (the options of a new item, say). Errors name the argument
// `member`.
Result<std::optional<MenuReference>> read_reference(const CommandArguments& arguments,
                                                    std::string_view member,
                                                    const nlohmann::json& value);

// An argument that names one existing item.
Argument<MenuReference> item_reference(std::string_view name);

// Items are given one at a time or as an array.
bool is_single_item(const nlohmann::json& value);
constexpr std::string_view not_items_reason = "the items must be an item or an array of items";

// The items to put into a menu, as the page gave them; they are built once
// the target is known.
Argument<nlohmann::json> menu_items(std::string_view name);

// Where a menu icon comes from: nowhere (null, no icon), an image resource,
// or the bytes of an encoded image.
using IconSource = std::optional<IconValue>;

// The forms a menu icon comes in, and the words of its refusals.
inline constexpr IconForms menu_icon_forms{
    .not_an_icon = "an icon is the id of an image or the bytes of an encoded image",
    .bad_bytes = "the bytes of an icon must be numbers from 0 to 255",
    .undecodable = "the icon is not an image that can be read",
    .no_reason = "no image",
};

Result<IconSource> read_icon_source(const nlohmann::json& value);

// An icon argument; absent means no icon.
Argument<IconSource> menu_icon(std::string_view name);

// A point in a window: {x, y} in logical pixels, or that object under
// "Logical" or "Physical"; absent or null means at the pointer.
Argument<std::optional<MenuPoint>> menu_point(std::string_view name);

// An accelerator such as "Ctrl+Shift+K"; absent or null means none.
Argument<std::optional<Accelerator>> menu_accelerator(std::string_view name);

} // namespace veyra
