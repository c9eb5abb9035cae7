/*
 * Registers the built-in families by running a list of factories in a fixed order and adding each
 * result to the registry as soon as it is made. Each factory returns the same Result type, so they
 * fit one std::function array. The window and menu families share one IconSources, built from the
 * resource table and the image decoder.
 */
#include "access/families/builtin_families.h"

#include "access/families/event_family.h"
#include "access/families/menu_family.h"
#include "access/families/named_family.h"
#include "access/families/path_family.h"
#include "access/families/resources_family.h"
#include "access/families/webview_family.h"
#include "access/families/window_family.h"

#include <functional>

namespace veyra {

Status register_builtin_families(FamilyRegistry& registry, const BuiltinFamilyServices& services) {
    using Made = Result<std::shared_ptr<CommandFamily>>;
    // This dereferences `services.resources`, whose default is nullptr, so callers must set it.
    ResourceTable& resources = *services.resources;
    const IconSources icons{resources, services.image_decoder};
    // The order is part of the bridge: page scripts run in it, and requests
    // search the families in it.
    const std::function<Made()> families[] = {
        [&] {
            return Made(PathFamily::create(services.path_environment, services.directory_names));
        },
        [&] { return Made(EventFamily::create(services.events)); },
        [&] { return Made(WindowFamily::create(services.window_shell, icons)); },
        [&] { return Made(WebViewFamily::create(services.webview_shell)); },
        [&] {
            return Made(std::make_shared<AppFamily>(services.app, resources, services.app_control));
        },
        [&] { return Made(std::make_shared<ResourcesFamily>(resources)); },
        [&] { return Made(std::make_shared<ImageFamily>(resources, services.image_decoder)); },
        [&] {
            // Without the window shell's side the menu family is only named.
            if (!services.menu_shell)
                return Made(std::make_shared<NamedFamily>(MenuFamily::family_name));
            return Made(std::make_shared<MenuFamily>(make_menu_resources(resources), icons,
                                                     services.menu_shell));
        },
    };
    for (const auto& make : families) {
        // On failure the macro returns the error at once. Families already added stay registered,
        // and later ones are never made.
        VEYRA_ASSIGN_OR_RETURN(family, make());
        registry.add(std::move(family));
    }
    return {};
}

} // namespace veyra
