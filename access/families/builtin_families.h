#pragma once

#include "shell/core/command_family.h"
#include "shell/core/result.h"

namespace veyra {

// Adds the built-in command families to the registry in their fixed order.
// Fails, adding nothing more, when a family cannot be made.
Status register_builtin_families(FamilyRegistry& registry);

} // namespace veyra
