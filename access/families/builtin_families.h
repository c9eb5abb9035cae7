#pragma once

#include "access/families/shell_family.h"
#include "shell/core/command_family.h"
#include "shell/core/result.h"

#include <memory>

namespace veyra {

class EventHub;
class MenuShell;
class ResourceTable;

// What the built-in families work with, made by the runtime.
struct BuiltinFamilyServices {
    // The application's events; without them the event family has a system
    // of its own that reaches no web view.
    std::shared_ptr<EventHub> events;
    // The commands of the families that act on toolkit objects; the window
    // shell supplies them.
    ShellCommands window_commands;
    ShellCommands webview_commands;
    // The application's resource table, which outlives the families, and the
    // window shell's side of the menus. Without them there is no menu family.
    ResourceTable* resources = nullptr;
    std::shared_ptr<MenuShell> menu_shell;
};

// Adds the built-in command families to the registry in their fixed order.
// Fails, adding nothing more, when a family cannot be made.
Status register_builtin_families(FamilyRegistry& registry,
                                 const BuiltinFamilyServices& services = {});

} // namespace veyra
