/*
 * Maps the window and web view families' operations onto the GTK application. Lookups go through
 * the application's registries. Creation goes through the window builder. Found objects are
 * wrapped in on-screen adapters that the families then act on. Listings are built from a snapshot
 * of each registry, taken at the moment of the call.
 */
#include "access/gtk/toolkit_shell.h"

#include "access/gtk/webview_on_screen.h"
#include "access/gtk/window_lookup.h"
#include "access/gtk/window_on_screen.h"
#include "shell/gtk/application.h"
#include "shell/gtk/web_view.h"
#include "shell/gtk/window.h"
#include "shell/gtk/window_builder.h"

namespace veyra {

std::string ToolkitShell::window_of(const std::string& webview_label) {
    return window_of_webview(m_application, webview_label);
}

Status ToolkitShell::create_window(WindowDefinition definition) {
    // Only success or the builder's error is passed on; the built window is not returned to the
    // family.
    VEYRA_RETURN_IF_ERROR(build_window(m_application, std::move(definition)));
    return {};
}

Result<WindowRoles> ToolkitShell::find_window(const std::string& label) {
    VEYRA_ASSIGN_OR_RETURN(window, veyra::find_window(m_application, label));
    // A failed lookup returns its error here, before anything is wrapped.
    return window_on_screen(m_application, std::move(window));
}

std::vector<std::string> ToolkitShell::all_windows() {
    std::vector<std::string> labels;
    // Only labels are listed, in the order of the snapshot.
    for (auto& window : m_application.windows().snapshot())
        labels.push_back(window->label());
    return labels;
}

Result<std::shared_ptr<WebViewOperations>> ToolkitShell::find_webview(const std::string& label) {
    auto webview = m_application.webviews().find(label);
    if (!webview)
        return Error{std::string(webview_not_found)};
    return webview_on_screen(m_application, std::move(webview));
}

std::vector<WebViewListing> ToolkitShell::all_webviews() {
    std::vector<WebViewListing> listings;
    for (auto& webview : m_application.webviews().snapshot())
        listings.push_back({webview->label(), webview->window_label()});
    return listings;
}

Status ToolkitShell::create_webview(const std::string& window_label,
                                    WebViewDefinitionValue options) {
    // The target window must exist before a web view is built in it; the lookup's error is
    // returned unchanged.
    VEYRA_ASSIGN_OR_RETURN(window, veyra::find_window(m_application, window_label));
    VEYRA_RETURN_IF_ERROR(
        build_webview(m_application, *window, std::move(options.definition), options.placement));
    return {};
}

} // namespace veyra
