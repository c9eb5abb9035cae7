#pragma once

#include "shell/core/result.h"

#include <memory>
#include <string>

namespace veyra {

class Application;
class Window;

// The window of the label; `window_not_found` when there is none.
Result<std::shared_ptr<Window>> find_window(Application& application, const std::string& label);

// The label of the window that holds the web view. A label that names no
// web view is taken as the window's own: a page without a web view of its
// own sends with its window's label.
std::string window_of_webview(Application& application, const std::string& webview_label);

} // namespace veyra
