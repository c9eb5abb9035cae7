#pragma once

#include "access/families/app_family.h"
#include "access/families/base_directories.h"
#include "access/families/image_family.h"
#include "access/families/webview_operations.h"
#include "access/families/window_operations.h"
#include "shell/core/command_family.h"
#include "shell/core/registry.h"
#include "shell/core/result.h"

#include <memory>

namespace veyra {

class EventHub;
class MenuShell;

// What the built-in families work with: the application's facts and resource
// table, and the window shell's side of the commands that need it.
struct BuiltinFamilyServices {
    // The application's events; without them the event family has a system
    // of its own that reaches no web view.
    std::shared_ptr<EventHub> events;
    AppFacts app;
    DirectoryNames directory_names;
    std::shared_ptr<PathEnvironment> path_environment;
    ResourceTable* resources = nullptr; // the application's; outlives the families
    std::shared_ptr<AppControl> app_control;
    std::shared_ptr<ImageDecoder> image_decoder;
    // The windows and web views as the window and web-view families act on
    // them; without them those families handle nothing.
    std::shared_ptr<WindowShell> window_shell;
    std::shared_ptr<WebViewShell> webview_shell;
    // The window shell's side of the menus.
    std::shared_ptr<MenuShell> menu_shell;
};

// Adds the built-in command families to the registry in their fixed order:
// "path", "event", "window", "webview", "app", "resources", "image", "menu".
// Fails, adding nothing more, when a family cannot be made.
Status register_builtin_families(FamilyRegistry& registry, const BuiltinFamilyServices& services);

} // namespace veyra
