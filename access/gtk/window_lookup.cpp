/*
 * Resolves labels against the application's window and web view registries: a missing window
 * becomes a `window_not_found` error, and a web view label maps to its window's label.
 */
#include "access/gtk/window_lookup.h"

#include "access/families/application_windows.h"
#include "shell/gtk/application.h"
#include "shell/gtk/web_view.h"

namespace veyra {

Result<std::shared_ptr<Window>> find_window(Application& application, const std::string& label) {
    auto window = application.windows().find(label);
    if (!window)
        return Error{std::string(window_not_found)};
    return window;
}

std::string window_of_webview(Application& application, const std::string& webview_label) {
    auto webview = application.webviews().find(webview_label);
    // Labels that name no web view come back unchanged.
    return webview ? webview->window_label() : webview_label;
}

} // namespace veyra
