#pragma once

#include "access/families/command_table.h"

namespace veyra {

class Application;

// The commands of the "window" and "webview" families on GTK and WebKitGTK.
// Each runs on the main thread and acts on the window or web view that its
// `label` names (the sender's own when it names none).
CommandTable window_commands(Application& application);
CommandTable webview_commands(Application& application);

} // namespace veyra
