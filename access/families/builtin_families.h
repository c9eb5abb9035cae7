#pragma once

#include "access/families/command_table.h"
#include "shell/core/command_family.h"
#include "shell/core/result.h"

namespace veyra {

// The commands of the families that act on toolkit objects; the window shell
// supplies them.
struct ShellCommandTables {
    CommandTable window;
    CommandTable webview;
};

// Adds the built-in command families to the registry in their fixed order.
// Fails, adding nothing more, when a family cannot be made.
Status register_builtin_families(FamilyRegistry& registry, ShellCommandTables shell_commands = {});

} // namespace veyra
