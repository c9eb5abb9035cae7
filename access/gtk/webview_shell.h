#pragma once

#include "access/families/webview_operations.h"

#include <memory>

namespace veyra {

class Application;

// The window shell's side of the "webview" family: the application's web
// views and windows (main thread only).
std::shared_ptr<WebViewShell> webview_shell(Application& application);

} // namespace veyra
