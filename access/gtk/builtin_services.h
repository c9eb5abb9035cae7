#pragma once

#include "access/families/builtin_families.h"

namespace veyra {

class Application;

// The built-in families' services of the running application: its facts and
// resource table, the window shell's application control and the image
// decoder, with the path environment taken when the program started.
BuiltinFamilyServices builtin_family_services(Application& application,
                                              std::shared_ptr<PathEnvironment> path_environment);

} // namespace veyra
