#pragma once

#include <string>

namespace veyra {

class Application;

// The label of the window that holds the web view. A label that names no
// web view is taken as the window's own: a page without a web view of its
// own sends with its window's label.
std::string window_of_webview(Application& application, const std::string& webview_label);

} // namespace veyra
