#include "access/families/builtin_families.h"

#include "access/families/event_family.h"
#include "access/families/path_family.h"
#include "access/families/webview_family.h"
#include "access/families/window_family.h"

namespace veyra {
namespace {

template <typename Family, typename... Arguments>
Status add_family(FamilyRegistry& registry, Arguments&&... arguments) {
    auto family = Family::create(std::forward<Arguments>(arguments)...);
    if (!family)
        return family.error();
    registry.add(std::move(*family));
    return {};
}

} // namespace

Status register_builtin_families(FamilyRegistry& registry, ShellCommandTables shell_commands) {
    // The order is part of the bridge: page scripts run in it, and requests
    // search the families in it.
    for (auto add : {add_family<PathFamily>, add_family<EventFamily>})
        if (auto status = add(registry); !status)
            return status;
    if (auto status = add_family<WindowFamily>(registry, std::move(shell_commands.window)); !status)
        return status;
    if (auto status = add_family<WebviewFamily>(registry, std::move(shell_commands.webview));
        !status)
        return status;
    // The families "app", "resources", "image" and "menu" follow here, in
    // this order, as they are built.
    return {};
}

} // namespace veyra
