/*
 * Maps a web view label to its window's label, or returns the label itself when no web view has
 * it.
 */
#include "access/gtk/webview_window.h"

#include "shell/gtk/application.h"
#include "shell/gtk/web_view.h"

namespace veyra {

std::string window_of_webview(Application& application, const std::string& webview_label) {
    auto webview = application.webviews().find(webview_label);
    return webview ? webview->window_label() : webview_label;
}

} // namespace veyra
