/*
 * Defines the "menu" command family: the MenuFamily constructor builds a table in which acting_on
 * binds each command to a handler, and each handler gets a shared Menus bundle (resource table,
 * icon sources, shell) plus its parsed arguments. Handlers reach their target through lookup,
 * target_offering or shown_menu. These refuse ids beyond 32 bits, ids the table lacks, and objects
 * of the wrong kind or without the needed capability. NodeBuilder makes new objects and holds them
 * back until commit adds them to the table. Handlers that change objects then call menus_changed.
 */
#include "access/families/menu_family.h"

#include "access/families/menu_arguments.h"
#include "shell/core/registry.h"

#include <cstdint>
#include <utility>
#include <variant>

namespace veyra {
namespace {

using NodePtr = std::shared_ptr<MenuNode>;

// What the menu commands act through.
struct Menus {
    // These are references only, so each handler's copy of Menus shares the one table, icon set
    // and shell held by MenuFamily.
    MenuResources& resources;
    const IconSources& icons;
    MenuShell& shell;
};

// The object `rid` names, which must be of the kind `kind` names: an object
// of another kind is as invalid as an id the table does not hold.
Result<NodePtr> lookup(Menus menus, std::uint64_t rid, MenuKind kind) {
    // The page may send any 64-bit id, but one above UINT32_MAX cannot be a table id. It is
    // refused before the cast would cut it down: 4294967297 would otherwise become 1.
    if (rid > UINT32_MAX)
        return Error{"The resource id " + std::to_string(rid) + " is invalid."};
    VEYRA_ASSIGN_OR_RETURN(node, menus.resources.menu_object(static_cast<std::uint32_t>(rid)));
    // A kind mismatch gets the same text as an unknown id, so a MenuItem's rid given with kind
    // Submenu is reported as invalid.
    if (node->kind() != kind)
        return Error{invalid_resource_text(static_cast<std::uint32_t>(rid))};
    return node;
}

// The target, which must offer what the command reads or changes.
Result<NodePtr> target_offering(Menus menus, std::uint32_t rid, MenuKind kind,
                                bool (*offers)(MenuKind), std::string_view what) {
    VEYRA_ASSIGN_OR_RETURN(node, lookup(menus, rid, kind));
    // offers is a predicate on kinds, such as holds_items or has_text. It runs after lookup, so
    // the message can name the object's kind.
    if (!offers(node->kind()))
        return Error{"a menu object of kind " + std::string(menu_kind_name(node->kind())) +
                     " has no " + std::string(what)};
    return node;
}

// A menu that can be shown: a menu or a submenu, named by its id alone.
Result<NodePtr> shown_menu(Menus menus, std::uint32_t rid) {
    VEYRA_ASSIGN_OR_RETURN(node, menus.resources.menu_object(rid));
    // These commands give no kind, so any object whose kind holds items passes. Any other object
    // is reported as an invalid id.
    if (!holds_items(node->kind()))
        return Error{invalid_resource_text(rid)};
    return node;
}

// The icon the source names; none without a source.
Result<std::shared_ptr<const Image>> resolve_icon(Menus menus, const IconSource& source) {
    if (!source)
        return std::shared_ptr<const Image>();
    return icon_image(*source, menus.icons, menu_icon_forms);
}

// Builds menu objects from creation options and item references. Objects
// enter the resource table only when the whole command succeeds, so a
// refused command leaves no half-built objects behind.
class NodeBuilder {
public:
    // The builder keeps references to arguments and to the argument name, so both must outlive it.
    // Every failure is reported against that one argument.
    NodeBuilder(Menus menus, const CommandArguments& arguments, std::string_view argument)
        : m_menus(menus), m_arguments(arguments), m_argument(argument) {}

    Result<NodePtr> build(MenuKind kind, const nlohmann::json& options) {
        // Null options act as an empty object, because member() and every contains check below
        // treat non-objects as having no members.
        if (!options.is_null() && !options.is_object())
            return fail("the options of a menu object must be an object");
        VEYRA_ASSIGN_OR_RETURN(id, member<std::string>(options, "id"));
        // A missing id starts out empty; commit later replaces it with the resource id.
        auto node = std::make_shared<MenuNode>(kind, id.value_or(""));
        // A predefined item starts with its own text and accelerator. apply_options runs
        // afterwards, so explicit `text` or `accelerator` options override them wherever the kind
        // allows.
        if (kind == MenuKind::predefined) {
            VEYRA_ASSIGN_OR_RETURN(item, predefined(options));
            node->set_predefined(item);
            node->set_text(std::string(predefined_item_text(item)));
            node->set_accelerator(predefined_item_accelerator(item));
        }
        VEYRA_RETURN_IF_ERROR(apply_options(*node, options));
        // The node is queued only after all its options succeeded. Nested items built inside
        // apply_options were queued before it, so children always precede their parent.
        m_created.push_back(node);
        return node;
    }

    // An item given as a reference or as the options of a new item, whose
    // kind follows from its members.
    Result<NodePtr> item(const nlohmann::json& value) {
        // Errors are reported against m_argument, so a bad reference nested deep inside `items`
        // still names the outer argument.
        VEYRA_ASSIGN_OR_RETURN(reference, read_reference(m_arguments, m_argument, value));
        // An existing object is used as it is; lookup applies the same range and kind checks as
        // any direct command.
        if (reference)
            return lookup(m_menus, reference->rid, reference->kind);
        if (!value.is_object())
            return fail("a menu item must be a reference or an object of options");
        // The kind follows the first member present, in this order. {"item": "Copy", "checked":
        // true} is predefined, {"text": "A", "icon": 3} is an icon item, and {"text": "A"} is a
        // plain item.
        MenuKind kind = value.contains("item")      ? MenuKind::predefined
                        : value.contains("items")   ? MenuKind::submenu
                        : value.contains("checked") ? MenuKind::check
                        : value.contains("icon")    ? MenuKind::icon
                                                    : MenuKind::item;
        return build(kind, value);
    }

    // One item, or an array of them.
    Result<std::vector<NodePtr>> items(const nlohmann::json& value) {
        // A single item is wrapped into a one-entry array, so that one loop serves both shapes.
        bool single = is_single_item(value);
        if (!single && !value.is_array())
            return fail(not_items_reason);
        std::vector<NodePtr> items;
        for (const auto& entry : single ? nlohmann::json::array({value}) : value) {
            // The first failing entry ends the loop. Entries built so far stay queued, but the
            // callers return without committing them.
            VEYRA_ASSIGN_OR_RETURN(node, item(entry));
            items.push_back(std::move(node));
        }
        return items;
    }

    // Puts the new objects into the resource table. An object made without
    // an id is known by its resource id.
    void commit() {
        // Rids are handed out in queue order, so children get lower rids than their parent. A
        // default menu's predefined items are numbered before the submenus that hold them.
        for (auto& node : m_created) {
            auto rid = m_menus.resources.add(node);
            node->set_rid(rid);
            // An object built without an id gets its rid as text: rid 7 gets the id "7".
            if (node->id().empty())
                node->set_id(std::to_string(rid));
        }
        // Clearing the queue keeps a second commit from adding the same objects again.
        m_created.clear();
    }

private:
    Error fail(std::string_view reason) const { return m_arguments.fail(m_argument, reason); }

    template <typename T>
    Result<std::optional<T>> member(const nlohmann::json& options, const char* name) const {
        // Absent, null and non-object options all count as not given.
        if (!options.is_object() || !options.contains(name) || options[name].is_null())
            return std::optional<T>();
        try {
            // A wrong type, such as "enabled": "yes", makes nlohmann's get throw. Its message is
            // folded into a failure that names the option.
            return std::optional<T>(options[name].get<T>());
        } catch (const nlohmann::json::exception& error) {
            return fail("the option `" + std::string(name) + "`: " + error.what());
        }
    }

    Result<PredefinedItem> predefined(const nlohmann::json& options) const {
        // The item is named by a text, or by the single member of an object
        // that carries the item's own details ({"About": {...}}).
        const nlohmann::json* item =
            options.is_object() && options.contains("item") ? &options["item"] : nullptr;
        std::string name;
        // Only the key of the one-member object is used; its contents are not read here.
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
        // All four options are read before any is applied, so a type error in one leaves the node
        // unchanged.
        VEYRA_ASSIGN_OR_RETURN(text, member<std::string>(options, "text"));
        VEYRA_ASSIGN_OR_RETURN(enabled, member<bool>(options, "enabled"));
        VEYRA_ASSIGN_OR_RETURN(checked, member<bool>(options, "checked"));
        VEYRA_ASSIGN_OR_RETURN(accelerator, member<std::string>(options, "accelerator"));
        // Options the kind cannot carry are ignored rather than refused. `enabled` alone is
        // applied whatever the kind.
        if (text && has_text(kind))
            node.set_text(std::move(*text));
        if (enabled)
            node.set_enabled(*enabled);
        if (checked && has_checked_state(kind))
            node.set_checked(*checked);
        if (accelerator && has_accelerator(kind)) {
            VEYRA_ASSIGN_OR_RETURN(parsed, parse_accelerator(*accelerator));
            node.set_accelerator(std::move(parsed));
        }
        // A null `icon` resolves to no image, which clears the icon.
        if (has_icon(kind) && options.is_object() && options.contains("icon")) {
            VEYRA_ASSIGN_OR_RETURN(source, read_icon_source(options["icon"]));
            VEYRA_ASSIGN_OR_RETURN(icon, resolve_icon(m_menus, source));
            node.set_icon(std::move(icon));
        }
        // Items are built recursively through items() in the same builder, so nested submenus
        // share its queue and its single commit.
        if (holds_items(kind) && options.is_object() && options.contains("items") &&
            !options["items"].is_null()) {
            VEYRA_ASSIGN_OR_RETURN(items, this->items(options["items"]));
            // A refused append fails the whole build.
            VEYRA_RETURN_IF_ERROR(node.append(items));
        }
        return {};
    }

    Menus m_menus;
    const CommandArguments& m_arguments;
    // This names the argument that errors are reported against: "options" for create, "items" for
    // insertion.
    std::string_view m_argument;
    // Objects built but not yet in the table, in the order they were made.
    std::vector<NodePtr> m_created;
};

// The window a command names, else the sender's.
MenuWindow window_of(const CommandCall& call, std::optional<std::string> label) {
    // The label stays empty when the command named no window. The sender is always passed along
    // beside it.
    return MenuWindow{std::move(label), call.sender()};
}

Result<nlohmann::json> create(Menus menus, CommandCall& call, MenuKind kind,
                              const nlohmann::json& options) {
    NodeBuilder builder(menus, call.arguments(), "options");
    // Build errors are reported against the `options` argument.
    VEYRA_ASSIGN_OR_RETURN(node, builder.build(kind, options));
    builder.commit();
    // The rid is read after commit, because commit is what sets it.
    return nlohmann::json(node->rid());
}

// A menu of the desktop's usual submenus, built from predefined items.
Result<nlohmann::json> create_default(Menus menus, CommandCall& call) {
    // Each entry is the name of a predefined item and is turned below into {"item": name}.
    // Separator appears several times, and each occurrence builds its own object.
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
        // Each submenu is an options object with `items`, so item() infers the Submenu kind for
        // it. A name that predefined_item_named does not know would fail the whole command.
        items.push_back({{"text", text}, {"items", submenu_items}});
    }
    return create(menus, call, MenuKind::menu, {{"items", items}});
}

// Puts the items into the menu at the position; the end when there is none.
Status insert_items(Menus menus, CommandCall& call, std::uint32_t rid, MenuKind kind,
                    const nlohmann::json& given, std::optional<std::size_t> position) {
    // The target is checked before any new object is built.
    VEYRA_ASSIGN_OR_RETURN(menu, target_offering(menus, rid, kind, holds_items, "items"));
    NodeBuilder builder(menus, call.arguments(), "items");
    VEYRA_ASSIGN_OR_RETURN(items, builder.items(given));
    // Without a position the items go after the current last item: with 3 items the position is 3.
    // An out-of-range position is left to insert to refuse.
    VEYRA_RETURN_IF_ERROR(menu->insert(position.value_or(menu->items().size()), items));
    // Commit runs only after the insert succeeded, so a refused insert adds nothing to the table.
    builder.commit();
    menus.shell.menus_changed();
    return {};
}

Status append(Menus menus, CommandCall& call, std::uint32_t rid, MenuKind kind,
              const nlohmann::json& items) {
    return insert_items(menus, call, rid, kind, items, std::nullopt);
}

Status prepend(Menus menus, CommandCall& call, std::uint32_t rid, MenuKind kind,
               const nlohmann::json& items) {
    return insert_items(menus, call, rid, kind, items, 0);
}

Status insert(Menus menus, CommandCall& call, std::uint32_t rid, MenuKind kind,
              const nlohmann::json& items, std::size_t position) {
    return insert_items(menus, call, rid, kind, items, position);
}

Status remove(Menus menus, CommandCall&, std::uint32_t rid, MenuKind kind,
              const MenuReference& reference) {
    VEYRA_ASSIGN_OR_RETURN(menu, target_offering(menus, rid, kind, holds_items, "items"));
    // The item is looked up with its own kind; remove decides whether this menu holds it.
    VEYRA_ASSIGN_OR_RETURN(item, lookup(menus, reference.rid, reference.kind));
    VEYRA_RETURN_IF_ERROR(menu->remove(*item));
    menus.shell.menus_changed();
    return {};
}

Result<nlohmann::json> remove_at(Menus menus, CommandCall&, std::uint32_t rid, MenuKind kind,
                                 std::size_t position) {
    VEYRA_ASSIGN_OR_RETURN(menu, target_offering(menus, rid, kind, holds_items, "items"));
    auto removed = menu->remove_at(position);
    // When nothing is removed the answer is null and menus_changed is not called.
    if (!removed)
        return nlohmann::json();
    menus.shell.menus_changed();
    return menu_object_json(*removed);
}

Result<nlohmann::json> items(Menus menus, CommandCall&, std::uint32_t rid, MenuKind kind) {
    VEYRA_ASSIGN_OR_RETURN(menu, target_offering(menus, rid, kind, holds_items, "items"));
    auto answer = nlohmann::json::array();
    for (const auto& item : menu->items())
        answer.push_back(menu_object_json(*item));
    return answer;
}

Result<nlohmann::json> get(Menus menus, CommandCall&, std::uint32_t rid, MenuKind kind,
                           const std::string& id) {
    VEYRA_ASSIGN_OR_RETURN(menu, target_offering(menus, rid, kind, holds_items, "items"));
    auto found = menu->find(id);
    // An id that is not found answers null rather than failing.
    return found ? menu_object_json(*found) : nlohmann::json();
}

Status popup(Menus menus, CommandCall& call, std::uint32_t rid, MenuKind kind,
             std::optional<std::string> window, std::optional<MenuPoint> at) {
    VEYRA_ASSIGN_OR_RETURN(menu, target_offering(menus, rid, kind, holds_items, "items"));
    return menus.shell.popup(menu, window_of(call, std::move(window)), at);
}

Status set_as_window_menu(Menus menus, CommandCall& call, std::uint32_t rid,
                          std::optional<std::string> window) {
    // Only the rid is given, so any menu or submenu can become a window's menu bar.
    VEYRA_ASSIGN_OR_RETURN(menu, shown_menu(menus, rid));
    return menus.shell.set_window_menu(menu, window_of(call, std::move(window)));
}

Status set_as_app_menu(Menus menus, CommandCall&, std::uint32_t rid) {
    VEYRA_ASSIGN_OR_RETURN(menu, shown_menu(menus, rid));
    return menus.shell.set_app_menu(menu);
}

// The application and help menus of another desktop's global menu bar: this
// desktop has none, so once the menu is known there is nothing to do.
Status no_meaning_here(Menus menus, CommandCall&, std::uint32_t rid) {
    // The id is still checked, so a bad rid fails even though nothing else happens.
    VEYRA_RETURN_IF_ERROR(shown_menu(menus, rid));
    return {};
}

Result<nlohmann::json> text(Menus menus, CommandCall&, std::uint32_t rid, MenuKind kind) {
    VEYRA_ASSIGN_OR_RETURN(node, target_offering(menus, rid, kind, has_text, "text"));
    return nlohmann::json(node->text());
}

Status set_text(Menus menus, CommandCall&, std::uint32_t rid, MenuKind kind, std::string& text) {
    VEYRA_ASSIGN_OR_RETURN(node, target_offering(menus, rid, kind, has_text, "text"));
    node->set_text(std::move(text));
    menus.shell.menus_changed();
    return {};
}

Result<nlohmann::json> is_enabled(Menus menus, CommandCall&, std::uint32_t rid, MenuKind kind) {
    // The enabled state reuses the text predicate, so exactly the kinds with text have it.
    VEYRA_ASSIGN_OR_RETURN(node, target_offering(menus, rid, kind, has_text, "enabled state"));
    return nlohmann::json(node->enabled());
}

Status set_enabled(Menus menus, CommandCall&, std::uint32_t rid, MenuKind kind, bool enabled) {
    VEYRA_ASSIGN_OR_RETURN(node, target_offering(menus, rid, kind, has_text, "enabled state"));
    node->set_enabled(enabled);
    menus.shell.menus_changed();
    return {};
}

Result<nlohmann::json> is_checked(Menus menus, CommandCall&, std::uint32_t rid, MenuKind kind) {
    VEYRA_ASSIGN_OR_RETURN(node,
                           target_offering(menus, rid, kind, has_checked_state, "checked state"));
    return nlohmann::json(node->checked());
}

Status set_checked(Menus menus, CommandCall&, std::uint32_t rid, MenuKind kind, bool checked) {
    VEYRA_ASSIGN_OR_RETURN(node,
                           target_offering(menus, rid, kind, has_checked_state, "checked state"));
    node->set_checked(checked);
    menus.shell.menus_changed();
    return {};
}

Status set_accelerator(Menus menus, CommandCall&, std::uint32_t rid, MenuKind kind,
                       std::optional<Accelerator>& accelerator) {
    VEYRA_ASSIGN_OR_RETURN(node, target_offering(menus, rid, kind, has_accelerator, "accelerator"));
    // An absent accelerator argument arrives empty and clears the item's accelerator.
    node->set_accelerator(std::move(accelerator));
    menus.shell.menus_changed();
    return {};
}

Status set_icon(Menus menus, CommandCall&, std::uint32_t rid, MenuKind kind,
                const IconSource& source) {
    // The target is checked before the icon is resolved, so a bad rid is reported first even when
    // the icon is bad too.
    VEYRA_ASSIGN_OR_RETURN(node, target_offering(menus, rid, kind, has_icon, "icon"));
    VEYRA_ASSIGN_OR_RETURN(icon, resolve_icon(menus, source));
    node->set_icon(std::move(icon));
    menus.shell.menus_changed();
    return {};
}

// A command handler that acts through the family's menus.
template <auto handler> auto acting_on(Menus menus) {
    // handler is a function given as a template argument, so each command gets its own lambda.
    // Capturing menus copies only references. values are the parsed arguments, in the order listed
    // in the command entry.
    return [menus](CommandCall& call, auto&... values) { return handler(menus, call, values...); };
}

// The menu objects of the application's resource table, beside its images.
class TableMenuResources final : public MenuResources {
public:
    explicit TableMenuResources(ResourceTable& table) : m_table(table) {}

    std::uint32_t add(std::shared_ptr<MenuNode> node) override {
        return m_table.add(std::move(node));
    }

    Result<std::shared_ptr<MenuNode>> menu_object(std::uint32_t rid) const override {
        // The table's typed get gives the answer for this id, and its failure is passed on
        // unchanged.
        return m_table.get<MenuNode>(rid);
    }

private:
    ResourceTable& m_table;
};

} // namespace

std::shared_ptr<MenuResources> make_menu_resources(ResourceTable& table) {
    return std::make_shared<TableMenuResources>(table);
}

nlohmann::json menu_object_json(const MenuNode& node) {
    // A node with rid 4 and no given id answers {"rid": 4, "kind": its kind's name, "id": "4"}.
    return {{"rid", node.rid()}, {"kind", menu_kind_name(node.kind())}, {"id", node.id()}};
}

// Every command works on menu objects, which live on the main thread.
MenuFamily::MenuFamily(std::shared_ptr<MenuResources> resources, IconSources icons,
                       std::shared_ptr<MenuShell> shell)
    : m_resources(std::move(resources)), m_icons(std::move(icons)), m_shell(std::move(shell)) {
    // The bundle refers to this object's own members, and every handler captures it.
    const Menus menus{*m_resources, m_icons, *m_shell};
    constexpr RunsOn main = RunsOn::main_thread;
    // Argument descriptions shared by many entries below.
    const auto rid = argument<std::uint32_t>("rid");
    const auto kind = menu_kind("kind");
    const auto window = optional_argument<std::string>("window");
    // In each entry the argument descriptions follow the handler's parameters after the call, in
    // order: "insert" reads rid, kind, items and then position.
    m_commands = CommandTable({
        command("new", main, acting_on<create>(menus), kind, any_argument("options")),
        command("create_default", main, acting_on<create_default>(menus)),
        command("append", main, acting_on<append>(menus), rid, kind, menu_items("items")),
        command("prepend", main, acting_on<prepend>(menus), rid, kind, menu_items("items")),
        command("insert", main, acting_on<insert>(menus), rid, kind, menu_items("items"),
                argument<std::size_t>("position")),
        command("remove", main, acting_on<remove>(menus), rid, kind, item_reference("item")),
        command("remove_at", main, acting_on<remove_at>(menus), rid, kind,
                argument<std::size_t>("position")),
        command("items", main, acting_on<items>(menus), rid, kind),
        command("get", main, acting_on<get>(menus), rid, kind, argument<std::string>("id")),
        command("popup", main, acting_on<popup>(menus), rid, kind, window, menu_point("at")),
        command("set_as_app_menu", main, acting_on<set_as_app_menu>(menus), rid),
        command("set_as_window_menu", main, acting_on<set_as_window_menu>(menus), rid, window),
        command("set_as_windows_menu_for_nsapp", main, acting_on<no_meaning_here>(menus), rid),
        command("set_as_help_menu_for_nsapp", main, acting_on<no_meaning_here>(menus), rid),
        command("text", main, acting_on<text>(menus), rid, kind),
        command("set_text", main, acting_on<set_text>(menus), rid, kind,
                argument<std::string>("text")),
        command("is_enabled", main, acting_on<is_enabled>(menus), rid, kind),
        command("set_enabled", main, acting_on<set_enabled>(menus), rid, kind,
                argument<bool>("enabled")),
        command("is_checked", main, acting_on<is_checked>(menus), rid, kind),
        command("set_checked", main, acting_on<set_checked>(menus), rid, kind,
                argument<bool>("checked")),
        command("set_accelerator", main, acting_on<set_accelerator>(menus), rid, kind,
                menu_accelerator("accelerator")),
        command("set_icon", main, acting_on<set_icon>(menus), rid, kind, menu_icon("icon")),
    });
}

} // namespace veyra
