#include "access/families/menu_family.h"

#include "access/core/authorization.h"
#include "access/families/image_family.h"
#include "shell/core/registry.h"

#include <algorithm>
#include <map>
#include <utility>

namespace veyra {
namespace {

using CommandResult = Result<nlohmann::json>;
using NodePtr = std::shared_ptr<MenuNode>;

// One call of a menu command.
struct MenuCall {
    MenuFamily& family;
    const Invocation& invocation;
    const CommandArguments& arguments;
};

Result<MenuKind> read_kind(const CommandArguments& arguments, std::string_view name) {
    auto text = arguments.required<std::string>(name);
    if (!text)
        return text.error();
    auto kind = menu_kind_named(*text);
    if (!kind)
        return arguments.fail(name, "unknown menu kind \"" + *text + "\"");
    return *kind;
}

// The object `rid` names, which must be of the kind `kind` names: an object
// of another kind is as invalid as an id the table does not hold.
Result<NodePtr> lookup(MenuFamily& family, std::uint32_t rid, MenuKind kind) {
    auto node = family.resources().menu_object(rid);
    if (!node)
        return node.error();
    if ((*node)->kind() != kind)
        return Error{invalid_resource_text(rid)};
    return node;
}

Result<NodePtr> read_target(MenuCall& call) {
    auto rid = call.arguments.required<std::uint32_t>("rid");
    if (!rid)
        return rid.error();
    auto kind = read_kind(call.arguments, "kind");
    if (!kind)
        return kind.error();
    return lookup(call.family, *rid, *kind);
}

// The target, which must offer what the command reads or changes.
Result<NodePtr> read_target_offering(MenuCall& call, bool (*offers)(MenuKind),
                                     std::string_view what) {
    auto node = read_target(call);
    if (!node)
        return node;
    if (!offers((*node)->kind()))
        return Error{"a menu object of kind " + std::string(menu_kind_name((*node)->kind())) +
                     " has no " + std::string(what)};
    return node;
}

// A menu that can be shown: a menu or a submenu, named by `rid` alone.
Result<NodePtr> read_shown_menu(MenuCall& call) {
    auto rid = call.arguments.required<std::uint32_t>("rid");
    if (!rid)
        return rid.error();
    auto node = call.family.resources().menu_object(*rid);
    if (!node)
        return node.error();
    if (!holds_items((*node)->kind()))
        return Error{invalid_resource_text(*rid)};
    return node;
}

Result<MenuWindow> read_window(MenuCall& call) {
    auto label = call.arguments.optional<std::string>("window");
    if (!label)
        return label.error();
    return MenuWindow{std::move(*label), call.invocation.webview_label};
}

// Builds menu objects from creation options and item references. Objects
// enter the resource table only when the whole command succeeds, so a
// refused command leaves no half-built objects behind.
class NodeBuilder {
public:
    NodeBuilder(MenuFamily& family, const CommandArguments& arguments, std::string_view argument)
        : m_family(family), m_arguments(arguments), m_argument(argument) {}

    Result<NodePtr> build(MenuKind kind, const nlohmann::json& options) {
        if (!options.is_null() && !options.is_object())
            return fail("the options of a menu object must be an object");
        auto id = member<std::string>(options, "id");
        if (!id)
            return id.error();
        auto node = std::make_shared<MenuNode>(kind, id->value_or(""));
        if (kind == MenuKind::predefined) {
            auto item = predefined(options);
            if (!item)
                return item.error();
            node->set_predefined(*item);
            node->set_text(std::string(predefined_item_text(*item)));
            node->set_accelerator(predefined_item_accelerator(*item));
        }
        if (auto status = apply_options(*node, options); !status)
            return status.error();
        m_created.push_back(node);
        return node;
    }

    // An item given as a reference ([rid, kind] or {rid, kind}) or as the
    // options of a new item, whose kind follows from its members.
    Result<NodePtr> item(const nlohmann::json& value) {
        if (value.is_array()) {
            if (value.size() != 2 || !value[0].is_number_unsigned() || !value[1].is_string())
                return fail("a menu item reference must be [rid, kind]");
            return reference(value[0], value[1]);
        }
        if (!value.is_object())
            return fail("a menu item must be a reference or an object of options");
        if (value.contains("rid")) {
            if (!value["rid"].is_number_unsigned() || !value.contains("kind") ||
                !value["kind"].is_string())
                return fail("a menu item reference must have a numeric `rid` and a `kind`");
            return reference(value["rid"], value["kind"]);
        }
        MenuKind kind = value.contains("item")      ? MenuKind::predefined
                        : value.contains("items")   ? MenuKind::submenu
                        : value.contains("checked") ? MenuKind::check
                        : value.contains("icon")    ? MenuKind::icon
                                                    : MenuKind::item;
        return build(kind, value);
    }

    // One item, or an array of them.
    Result<std::vector<NodePtr>> items(const nlohmann::json& value) {
        std::vector<NodePtr> items;
        bool single =
            value.is_object() || (value.is_array() && !value.empty() && value[0].is_number());
        if (!single && !value.is_array())
            return fail("the items must be an item or an array of items");
        for (const auto& entry : single ? nlohmann::json::array({value}) : value) {
            auto node = item(entry);
            if (!node)
                return node.error();
            items.push_back(std::move(*node));
        }
        return items;
    }

    // Puts the new objects into the resource table. An object made without
    // an id is known by its resource id.
    void commit() {
        for (auto& node : m_created) {
            auto rid = m_family.resources().add(node);
            node->set_rid(rid);
            if (node->id().empty())
                node->set_id(std::to_string(rid));
        }
        m_created.clear();
    }

private:
    Error fail(std::string_view reason) const { return m_arguments.fail(m_argument, reason); }

    template <typename T>
    Result<std::optional<T>> member(const nlohmann::json& options, const char* name) const {
        if (!options.is_object() || !options.contains(name) || options[name].is_null())
            return std::optional<T>();
        try {
            return std::optional<T>(options[name].get<T>());
        } catch (const nlohmann::json::exception& error) {
            return fail("the option `" + std::string(name) + "`: " + error.what());
        }
    }

    Result<NodePtr> reference(const nlohmann::json& rid, const nlohmann::json& kind_name) {
        auto kind = menu_kind_named(kind_name.get<std::string>());
        if (!kind)
            return fail("unknown menu kind \"" + kind_name.get<std::string>() + "\"");
        auto id = rid.get<std::uint64_t>();
        if (id > UINT32_MAX)
            return Error{"The resource id " + std::to_string(id) + " is invalid."};
        return lookup(m_family, static_cast<std::uint32_t>(id), *kind);
    }

    Result<PredefinedItem> predefined(const nlohmann::json& options) const {
        // The item is named by a text, or by the single member of an object
        // that carries the item's own details ({"About": {...}}).
        const nlohmann::json* item =
            options.is_object() && options.contains("item") ? &options["item"] : nullptr;
        std::string name;
        if (item && item->is_string())
            name = item->get<std::string>();
        else if (item && item->is_object() && item->size() == 1)
            name = item->begin().key();
        else
            return fail("a predefined item needs the option `item` naming it");
        auto found = predefined_item_named(name);
        if (!found)
            return fail("unknown predefined menu item \"" + name + "\"");
        return *found;
    }

    Status apply_options(MenuNode& node, const nlohmann::json& options) {
        MenuKind kind = node.kind();
        auto text = member<std::string>(options, "text");
        auto enabled = member<bool>(options, "enabled");
        auto checked = member<bool>(options, "checked");
        auto accelerator = member<std::string>(options, "accelerator");
        if (!text)
            return text.error();
        if (!enabled)
            return enabled.error();
        if (!checked)
            return checked.error();
        if (!accelerator)
            return accelerator.error();
        if (*text && has_text(kind))
            node.set_text(std::move(**text));
        if (*enabled)
            node.set_enabled(**enabled);
        if (*checked && has_checked_state(kind))
            node.set_checked(**checked);
        if (*accelerator && has_accelerator(kind)) {
            auto parsed = parse_accelerator(**accelerator);
            if (!parsed)
                return parsed.error();
            node.set_accelerator(std::move(*parsed));
        }
        if (has_icon(kind) && options.is_object() && options.contains("icon")) {
            auto icon = read_icon(m_family, options["icon"]);
            if (!icon)
                return icon.error();
            node.set_icon(std::move(*icon));
        }
        if (holds_items(kind) && options.is_object() && options.contains("items") &&
            !options["items"].is_null()) {
            auto items = this->items(options["items"]);
            if (!items)
                return items.error();
            if (auto status = node.append(*items); !status)
                return status;
        }
        return {};
    }

public:
    // An icon: nothing (null), the id of an image resource, or the bytes of
    // an encoded image.
    static Result<std::shared_ptr<const MenuIcon>> read_icon(MenuFamily& family,
                                                             const nlohmann::json& value) {
        if (value.is_null())
            return std::shared_ptr<const MenuIcon>();
        Result<MenuIcon> icon = Error{};
        if (value.is_number_unsigned() && value.get<std::uint64_t>() <= UINT32_MAX) {
            icon = family.resources().image(value.get<std::uint32_t>());
        } else if (value.is_array()) {
            Bytes bytes;
            bytes.reserve(value.size());
            for (const auto& byte : value) {
                if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255)
                    return Error{"the bytes of an icon must be numbers from 0 to 255"};
                bytes.push_back(byte.get<std::uint8_t>());
            }
            icon = family.shell().decode_icon(bytes);
        } else {
            return Error{"an icon is the id of an image or the bytes of an encoded image"};
        }
        if (!icon)
            return icon.error();
        return std::shared_ptr<const MenuIcon>(std::make_shared<MenuIcon>(std::move(*icon)));
    }

private:
    MenuFamily& m_family;
    const CommandArguments& m_arguments;
    std::string_view m_argument;
    std::vector<NodePtr> m_created;
};

CommandResult create(MenuCall& call) {
    auto kind = read_kind(call.arguments, "kind");
    if (!kind)
        return kind.error();
    const nlohmann::json* options = call.arguments.find("options");
    NodeBuilder builder(call.family, call.arguments, "options");
    auto node = builder.build(*kind, options ? *options : nlohmann::json());
    if (!node)
        return node.error();
    builder.commit();
    return nlohmann::json((*node)->rid());
}

// Where `append`, `prepend` and `insert` put their items.
enum class Placement { end, start, position };

CommandResult insert_items(MenuCall& call, Placement placement) {
    auto menu = read_target_offering(call, holds_items, "items");
    if (!menu)
        return menu.error();
    auto items_value = call.arguments.required<nlohmann::json>("items");
    if (!items_value)
        return items_value.error();
    std::size_t position = placement == Placement::end ? (*menu)->items().size() : 0;
    if (placement == Placement::position) {
        auto requested = call.arguments.required<std::size_t>("position");
        if (!requested)
            return requested.error();
        position = *requested;
    }
    NodeBuilder builder(call.family, call.arguments, "items");
    auto items = builder.items(*items_value);
    if (!items)
        return items.error();
    if (auto status = (*menu)->insert(position, *items); !status)
        return status.error();
    builder.commit();
    call.family.shell().menus_changed();
    return nlohmann::json();
}

CommandResult append(MenuCall& call) {
    return insert_items(call, Placement::end);
}
CommandResult prepend(MenuCall& call) {
    return insert_items(call, Placement::start);
}
CommandResult insert(MenuCall& call) {
    return insert_items(call, Placement::position);
}

CommandResult remove(MenuCall& call) {
    auto menu = read_target_offering(call, holds_items, "items");
    if (!menu)
        return menu.error();
    auto reference = call.arguments.required<nlohmann::json>("item");
    if (!reference)
        return reference.error();
    if (reference->is_object() && !reference->contains("rid"))
        return call.arguments.fail("item", "a menu item reference must be [rid, kind]");
    NodeBuilder builder(call.family, call.arguments, "item");
    auto item = builder.item(*reference);
    if (!item)
        return item.error();
    if (auto status = (*menu)->remove(**item); !status)
        return status.error();
    call.family.shell().menus_changed();
    return nlohmann::json();
}

CommandResult remove_at(MenuCall& call) {
    auto menu = read_target_offering(call, holds_items, "items");
    if (!menu)
        return menu.error();
    auto position = call.arguments.required<std::size_t>("position");
    if (!position)
        return position.error();
    auto removed = (*menu)->remove_at(*position);
    if (!removed)
        return nlohmann::json();
    call.family.shell().menus_changed();
    return menu_object_json(*removed);
}

CommandResult items(MenuCall& call) {
    auto menu = read_target_offering(call, holds_items, "items");
    if (!menu)
        return menu.error();
    auto answer = nlohmann::json::array();
    for (const auto& item : (*menu)->items())
        answer.push_back(menu_object_json(*item));
    return answer;
}

CommandResult get(MenuCall& call) {
    auto menu = read_target_offering(call, holds_items, "items");
    if (!menu)
        return menu.error();
    auto id = call.arguments.required<std::string>("id");
    if (!id)
        return id.error();
    auto found = (*menu)->find(*id);
    return found ? menu_object_json(*found) : nlohmann::json();
}

CommandResult popup(MenuCall& call) {
    auto menu = read_target_offering(call, holds_items, "items");
    if (!menu)
        return menu.error();
    auto window = read_window(call);
    if (!window)
        return window.error();
    std::optional<MenuPoint> point;
    if (const nlohmann::json* at = call.arguments.find("at"); at && !at->is_null()) {
        // A position is {x, y} in logical pixels, or that object under
        // "Logical" or "Physical".
        const nlohmann::json* inner = at;
        bool physical = false;
        if (at->is_object() && at->size() == 1 &&
            (at->contains("Logical") || at->contains("Physical"))) {
            physical = at->contains("Physical");
            inner = &at->begin().value();
        }
        if (!inner->is_object() || !inner->contains("x") || !inner->contains("y") ||
            !(*inner)["x"].is_number() || !(*inner)["y"].is_number())
            return call.arguments.fail("at", "a position must be an object with numbers x and y");
        point = MenuPoint{(*inner)["x"].get<double>(), (*inner)["y"].get<double>(), physical};
    }
    if (auto status = call.family.shell().popup(*menu, *window, point); !status)
        return status.error();
    return nlohmann::json();
}

// A menu of the desktop's usual submenus, built from predefined items.
CommandResult create_default(MenuCall& call) {
    const std::pair<const char*, std::vector<const char*>> submenus[] = {
        {"File", {"CloseWindow", "Quit"}},
        {"Edit", {"Undo", "Redo", "Separator", "Cut", "Copy", "Paste", "Separator", "SelectAll"}},
        {"View", {"Fullscreen"}},
        {"Window", {"Minimize", "Maximize", "Separator", "CloseWindow"}},
        {"Help", {"About"}},
    };
    auto items = nlohmann::json::array();
    for (const auto& [text, entries] : submenus) {
        auto submenu_items = nlohmann::json::array();
        for (const char* item : entries)
            submenu_items.push_back({{"item", item}});
        items.push_back({{"text", text}, {"items", submenu_items}});
    }
    NodeBuilder builder(call.family, call.arguments, "options");
    auto menu = builder.build(MenuKind::menu, {{"items", items}});
    if (!menu)
        return menu.error();
    builder.commit();
    return nlohmann::json((*menu)->rid());
}

CommandResult set_as_window_menu(MenuCall& call) {
    auto menu = read_shown_menu(call);
    if (!menu)
        return menu.error();
    auto window = read_window(call);
    if (!window)
        return window.error();
    if (auto status = call.family.shell().set_window_menu(*menu, *window); !status)
        return status.error();
    return nlohmann::json();
}

CommandResult set_as_app_menu(MenuCall& call) {
    auto menu = read_shown_menu(call);
    if (!menu)
        return menu.error();
    if (auto status = call.family.shell().set_app_menu(*menu); !status)
        return status.error();
    return nlohmann::json();
}

// The application and help menus of another desktop's global menu bar: this
// desktop has none, so there is nothing to do.
CommandResult no_meaning_here(MenuCall&) {
    return nlohmann::json();
}

CommandResult text(MenuCall& call) {
    auto node = read_target_offering(call, has_text, "text");
    if (!node)
        return node.error();
    return nlohmann::json((*node)->text());
}

CommandResult set_text(MenuCall& call) {
    auto node = read_target_offering(call, has_text, "text");
    if (!node)
        return node.error();
    auto value = call.arguments.required<std::string>("text");
    if (!value)
        return value.error();
    (*node)->set_text(std::move(*value));
    call.family.shell().menus_changed();
    return nlohmann::json();
}

CommandResult is_enabled(MenuCall& call) {
    auto node = read_target_offering(call, has_text, "enabled state");
    if (!node)
        return node.error();
    return nlohmann::json((*node)->enabled());
}

CommandResult set_enabled(MenuCall& call) {
    auto node = read_target_offering(call, has_text, "enabled state");
    if (!node)
        return node.error();
    auto value = call.arguments.required<bool>("enabled");
    if (!value)
        return value.error();
    (*node)->set_enabled(*value);
    call.family.shell().menus_changed();
    return nlohmann::json();
}

CommandResult is_checked(MenuCall& call) {
    auto node = read_target_offering(call, has_checked_state, "checked state");
    if (!node)
        return node.error();
    return nlohmann::json((*node)->checked());
}

CommandResult set_checked(MenuCall& call) {
    auto node = read_target_offering(call, has_checked_state, "checked state");
    if (!node)
        return node.error();
    auto value = call.arguments.required<bool>("checked");
    if (!value)
        return value.error();
    (*node)->set_checked(*value);
    call.family.shell().menus_changed();
    return nlohmann::json();
}

CommandResult set_accelerator(MenuCall& call) {
    auto node = read_target_offering(call, has_accelerator, "accelerator");
    if (!node)
        return node.error();
    auto value = call.arguments.optional<std::string>("accelerator");
    if (!value)
        return value.error();
    std::optional<Accelerator> accelerator;
    if (*value) {
        auto parsed = parse_accelerator(**value);
        if (!parsed)
            return parsed.error();
        accelerator = std::move(*parsed);
    }
    (*node)->set_accelerator(std::move(accelerator));
    call.family.shell().menus_changed();
    return nlohmann::json();
}

CommandResult set_icon(MenuCall& call) {
    auto node = read_target_offering(call, has_icon, "icon");
    if (!node)
        return node.error();
    const nlohmann::json* value = call.arguments.find("icon");
    auto icon = NodeBuilder::read_icon(call.family, value ? *value : nlohmann::json());
    if (!icon)
        return icon.error();
    (*node)->set_icon(std::move(*icon));
    call.family.shell().menus_changed();
    return nlohmann::json();
}

using Command = CommandResult (*)(MenuCall&);
const std::map<std::string_view, Command, std::less<>>& menu_commands() {
    static const std::map<std::string_view, Command, std::less<>> table = {
        {"new", create},
        {"append", append},
        {"prepend", prepend},
        {"insert", insert},
        {"remove", remove},
        {"remove_at", remove_at},
        {"items", items},
        {"get", get},
        {"popup", popup},
        {"create_default", create_default},
        {"set_as_app_menu", set_as_app_menu},
        {"set_as_window_menu", set_as_window_menu},
        {"set_as_windows_menu_for_nsapp", no_meaning_here},
        {"set_as_help_menu_for_nsapp", no_meaning_here},
        {"text", text},
        {"set_text", set_text},
        {"is_enabled", is_enabled},
        {"set_enabled", set_enabled},
        {"is_checked", is_checked},
        {"set_checked", set_checked},
        {"set_accelerator", set_accelerator},
        {"set_icon", set_icon},
    };
    return table;
}

// The menu objects of the application's resource table, beside its images.
class TableMenuResources final : public MenuResources {
public:
    explicit TableMenuResources(ResourceTable& table) : m_table(table) {}

    std::uint32_t add(std::shared_ptr<MenuNode> node) override {
        return m_table.add(std::move(node));
    }

    Result<std::shared_ptr<MenuNode>> menu_object(std::uint32_t rid) const override {
        return m_table.get<MenuNode>(rid);
    }

    Result<MenuIcon> image(std::uint32_t rid) const override {
        auto image = m_table.get<Image>(rid);
        if (!image)
            return image.error();
        return MenuIcon{(*image)->width, (*image)->height, (*image)->rgba};
    }

private:
    ResourceTable& m_table;
};

} // namespace

std::shared_ptr<MenuResources> make_menu_resources(ResourceTable& table) {
    return std::make_shared<TableMenuResources>(table);
}

nlohmann::json menu_object_json(const MenuNode& node) {
    return {{"rid", node.rid()}, {"kind", menu_kind_name(node.kind())}, {"id", node.id()}};
}

Handled MenuFamily::handle(Invocation& invocation) {
    auto command = menu_commands().find(std::string_view(invocation.command_name));
    if (command == menu_commands().end())
        return Handled::no;
    // Nothing a page sends may end the program: a failure inside a command
    // becomes its answer.
    CommandResult result = Error{};
    try {
        CommandArguments arguments(command->first, invocation.request.body);
        MenuCall call{*this, invocation, arguments};
        result = command->second(call);
    } catch (const std::exception& error) {
        result = Error{error.what()};
    }
    if (result)
        invocation.responder.respond(Outcome::ok_json(*result));
    else
        invocation.responder.reject(result.error().message);
    return Handled::yes;
}

} // namespace veyra
