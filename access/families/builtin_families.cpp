#include "access/families/builtin_families.h"

#include "access/families/event_family.h"
#include "access/families/path_family.h"
#include "access/families/window_family.h"

namespace veyra {
namespace {

template <typename Family> Status add_family(FamilyRegistry& registry) {
    auto family = Family::create();
    if (!family)
        return family.error();
    registry.add(std::move(*family));
    return {};
}

} // namespace

Status register_builtin_families(FamilyRegistry& registry) {
    // The order is part of the bridge: page scripts run in it, and requests
    // search the families in it.
    for (auto add : {add_family<PathFamily>, add_family<EventFamily>, add_family<WindowFamily>})
        if (auto status = add(registry); !status)
            return status;
    // The families "webview", "app", "resources", "image" and "menu" follow
    // here, in this order, as they are built.
    return {};
}

} // namespace veyra
