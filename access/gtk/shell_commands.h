#pragma once

#include "access/families/shell_family.h"

namespace veyra {

class Application;

// The commands of the "window" and "webview" families on GTK and WebKitGTK.
// Each runs on the main thread and acts on the window or web view that its
// `label` names (the sender's own when it names none).
ShellCommands window_commands(Application& application);
ShellCommands webview_commands(Application& application);

} // namespace veyra
