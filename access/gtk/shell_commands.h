#pragma once

#include "access/families/shell_family.h"

namespace veyra {

class Application;

// The commands of the "webview" family on GTK and WebKitGTK. Each runs on the
// main thread and acts on the web view that its `label` names (the sender's
// own when it names none).
ShellCommands webview_commands(Application& application);

} // namespace veyra
