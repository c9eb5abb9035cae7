#pragma once

#include "access/families/builtin_families.h"

namespace veyra {

class Application;

// The built-in families' services of the running application: its facts and
// resource table, the window shell's application control and the image
// decoder. The path environment is taken from the process now.
BuiltinFamilyServices builtin_family_services(Application& application);

} // namespace veyra
