#include "access/families/builtin_families.h"

#include "access/families/event_family.h"
#include "access/families/menu_family.h"
#include "access/families/path_family.h"
#include "access/families/webview_family.h"
#include "access/families/window_family.h"

#include <type_traits>

namespace veyra {
namespace {

template <typename Family>
Status add_family(FamilyRegistry& registry, const BuiltinFamilyServices& services) {
    auto family = [&] {
        if constexpr (std::is_same_v<Family, EventFamily>)
            return Family::create(services.events);
        else if constexpr (std::is_same_v<Family, WindowFamily>)
            return Family::create(services.window_commands);
        else if constexpr (std::is_same_v<Family, WebviewFamily>)
            return Family::create(services.webview_commands);
        else
            return Family::create();
    }();
    if (!family)
        return family.error();
    registry.add(std::move(*family));
    return {};
}

} // namespace

Status register_builtin_families(FamilyRegistry& registry, const BuiltinFamilyServices& services) {
    // The order is part of the bridge: page scripts run in it, and requests
    // search the families in it.
    for (auto add : {add_family<PathFamily>, add_family<EventFamily>, add_family<WindowFamily>,
                     add_family<WebviewFamily>})
        if (auto status = add(registry, services); !status)
            return status;
    // The families "app", "resources" and "image" come here, in this order,
    // as they are built; "menu" is the last.
    if (services.resources && services.menu_shell)
        registry.add(std::make_shared<MenuFamily>(make_menu_resources(*services.resources),
                                                  services.menu_shell));
    return {};
}

} // namespace veyra
