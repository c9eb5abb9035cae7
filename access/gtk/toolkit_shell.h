#pragma once

#include "access/families/webview_operations.h"
#include "access/families/window_operations.h"

#include <memory>

namespace veyra {

class Application;

// The application's windows and web views as the "window" and "webview"
// families act on them, on GTK (main thread only). One object serves both
// families, so what they share is written once.
class ToolkitShell final : public WindowShell, public WebViewShell {
public:
    explicit ToolkitShell(Application& application) : m_application(application) {}

    // What both families ask.
    std::string window_of(const std::string& webview_label) override;
    Status create_window(WindowDefinition definition) override;

    // Windows.
    Result<WindowRoles> find_window(const std::string& label) override;
    std::vector<std::string> all_windows() override;

    // Web views.
    Result<std::shared_ptr<WebViewOperations>> find_webview(const std::string& label) override;
    std::vector<WebViewListing> all_webviews() override;
    Status create_webview(const std::string& window_label, WebViewDefinitionValue options) override;

private:
    Application& m_application;
};

} // namespace veyra
