#pragma once

#include "access/families/shell_family.h"

namespace veyra {

class Application;

// The commands of the "window" family on GTK. Each runs on the main thread
// and acts on the window that its `label` names (the sender's own when it
// names none).
ShellCommands window_commands(Application& application);

} // namespace veyra
