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
    auto made = [](auto family) -> Made {
        if (!family)
            return family.error();
        return std::shared_ptr<CommandFamily>(std::move(*family));
    };
    ResourceTable& resources = *services.resources;
    // The order is part of the bridge: page scripts run in it, and requests
    // search the families in it.
    const std::function<Made()> families[] = {
        [&] {
            return made(PathFamily::create(services.path_environment, services.directory_names));
        },
        [&] { return made(EventFamily::create(services.events)); },
        [&] { return made(WindowFamily::create(services.window_shell, resources)); },
        [&] { return made(WebviewFamily::create(services.webviews)); },
        [&] {
            return Made(std::make_shared<AppFamily>(services.app, resources, services.app_control));
        },
        [&] { return Made(std::make_shared<ResourcesFamily>(resources)); },
        [&] { return Made(std::make_shared<ImageFamily>(resources, services.image_decoder)); },
        [&] {
            // Without the window shell's side the menu family is only named.
            if (!services.menu_shell)
                return Made(std::make_shared<NamedFamily>(MenuFamily::family_name));
            return Made(
                std::make_shared<MenuFamily>(make_menu_resources(resources), services.menu_shell));
        },
    };
    for (const auto& make : families) {
        auto family = make();
        if (!family)
            return family.error();
        registry.add(std::move(*family));
    }
    return {};
}

} // namespace veyra
