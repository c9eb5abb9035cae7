/*
 * Builds the built-in permission vocabulary. permission_identifier derives entry names,
 * make_catalog turns one namespace's command list into allow and deny entries plus a default
 * bundle, and builtin_access_policy makes one catalog per row of builtin_namespace_commands;
 * access_policy_of returns a context's policy or an empty one.
 */
#include "access/core/access_policy.h"

#include "access/core/builtin_catalogs.h"

#include <algorithm>

namespace veyra {

// ("allow", "set_title") gives "allow-set-title". Only underscores change and case is kept.
std::string permission_identifier(std::string_view prefix, std::string_view command) {
    std::string identifier(prefix);
    identifier += '-';
    for (char c : command)
        identifier += c == '_' ? '-' : c;
    return identifier;
}

PermissionCatalog make_catalog(const std::vector<std::string_view>& commands,
                               const std::vector<std::string_view>& default_members) {
    PermissionCatalog catalog;
    // emplace keeps the first entry if a command name appears twice.
    for (std::string_view command : commands) {
        PermissionEntry allow{
            permission_identifier("allow", command), {std::string(command)}, {}, {}, {}, {}};
        PermissionEntry deny{
            permission_identifier("deny", command), {}, {std::string(command)}, {}, {}, {}};
        catalog.entries.emplace(allow.identifier, allow);
        catalog.entries.emplace(deny.identifier, deny);
    }
    // The default bundle's description is empty, and its members are copied from views into owned
    // strings.
    catalog.default_bundle =
        PermissionBundle{"default", "", {default_members.begin(), default_members.end()}};
    return catalog;
}

std::shared_ptr<const AccessPolicy> access_policy_of(const Context& context) {
    // The context holds its set through a base pointer. A set of another type, or none, falls back
    // to a fresh empty policy that grants nothing.
    if (auto policy = std::dynamic_pointer_cast<const AccessPolicy>(context.access_policy))
        return policy;
    return std::make_shared<const AccessPolicy>();
}

AccessPolicy builtin_access_policy() {
    AccessPolicy policy;
    for (const auto& namespace_commands : builtin_namespace_commands())
        policy.catalogs.emplace(
            std::string(namespace_commands.key),
            make_catalog(namespace_commands.commands, namespace_commands.default_members));
    return policy;
}

} // namespace veyra
