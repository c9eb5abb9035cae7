#pragma once

#include "access/core/url_pattern.h"
#include "shell/core/context.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veyra {

// One named permission: the commands (names inside a family) it allows or
// denies.
struct PermissionEntry {
    std::string identifier;
    std::vector<std::string> allow_commands;
    std::vector<std::string> deny_commands;
    std::optional<std::vector<std::string>> allow_scope;
    std::optional<std::vector<std::string>> deny_scope;
    std::optional<std::string> description;
};

// A named list of permission identifiers; a member either names an entry of
// the same catalog or refers into another namespace ("core:path:default").
struct PermissionBundle {
    std::string identifier;
    std::string description;
    std::vector<std::string> members;
};

struct PermissionCatalog {
    std::optional<PermissionBundle> default_bundle;
    std::map<std::string, PermissionEntry> entries;
    std::map<std::string, PermissionBundle> bundles;
    std::optional<std::string> global_scope_schema;
};

// Where a grant applies: content the application serves itself, or remote
// pages whose URL a pattern accepts.
struct GrantContext {
    enum class Kind { local, remote };
    Kind kind = Kind::local;
    std::string url_pattern_source;                // remote only
    std::shared_ptr<const UrlPattern> url_pattern; // compiled form, remote only
};

struct CommandGrant {
    GrantContext context;
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
    std::optional<std::uint32_t> scope_number;
};

struct ScopeValues {
    std::vector<std::string> allowed;
    std::vector<std::string> denied;
};

// The permission set: catalogs (the vocabulary of permissions) and the grant
// tables keyed by full command text. Read-only once built.
struct AccessPolicy final : PermissionSet {
    std::map<std::string, PermissionCatalog, std::less<>> catalogs;
    std::map<std::string, std::vector<CommandGrant>, std::less<>> allowed;
    std::map<std::string, std::vector<CommandGrant>, std::less<>> denied;
    std::map<std::uint32_t, ScopeValues> command_scopes;
    std::map<std::string, ScopeValues> global_scopes;
    bool app_catalog_present = false;
};

// "allow-"/"deny-" followed by the command name with "_" written as "-".
std::string permission_identifier(std::string_view prefix, std::string_view command);

// The catalog of one namespace, generated from its command names: two entries
// a command and a default bundle with the given members.
PermissionCatalog make_catalog(const std::vector<std::string_view>& commands,
                               const std::vector<std::string_view>& default_members);

// The built-in policy: ten catalogs and empty grant tables.
AccessPolicy builtin_access_policy();

// The context's permission set; an empty one (which grants nothing) when the
// context has none.
std::shared_ptr<const AccessPolicy> access_policy_of(const Context& context);

} // namespace veyra
