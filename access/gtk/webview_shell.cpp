/*
 * Gives the webview family its view of the running application through ApplicationWebViews, which
 * looks web views and windows up by label in the application's registries. Lookups wrap the found
 * web view in an on-screen operations object. Listings pair each web view's label with its
 * window's label. Creation goes through the window builder and passes its errors on unchanged.
 */
#include "access/gtk/webview_shell.h"

#include "access/gtk/webview_on_screen.h"
#include "access/gtk/webview_window.h"
#include "shell/gtk/application.h"
#include "shell/gtk/web_view.h"
#include "shell/gtk/window.h"
#include "shell/gtk/window_builder.h"

namespace veyra {
namespace {

class ApplicationWebViews final : public WebViewShell {
public:
    explicit ApplicationWebViews(Application& application) : m_application(application) {}

    Result<std::shared_ptr<WebViewOperations>> find(const std::string& label) override {
        auto webview = m_application.webviews().find(label);
        if (!webview)
            return Error{"webview not found"};
        // Each find builds a new operations object around the same shared web view, so nothing is
        // cached between calls.
        return webview_on_screen(m_application, std::move(webview));
    }

    std::string window_of(const std::string& webview_label) override {
        return window_of_webview(m_application, webview_label);
    }

    std::vector<WebViewListing> all() override {
        std::vector<WebViewListing> listings;
        for (auto& webview : m_application.webviews().snapshot())
            listings.push_back({webview->label(), webview->window_label()});
        return listings;
    }

    Status create_webview(const std::string& window_label,
                          WebViewDefinitionValue options) override {
        // The target window must exist first; a missing one fails before the builder is called.
        auto window = m_application.windows().find(window_label);
        if (!window)
            return Error{"window not found"};
        VEYRA_RETURN_IF_ERROR(build_webview(m_application, *window, std::move(options.definition),
                                            options.placement));
        return {};
    }

    Status create_window(WindowDefinition definition) override {
        VEYRA_RETURN_IF_ERROR(build_window(m_application, std::move(definition)));
        return {};
    }

private:
    Application& m_application;
};

} // namespace

std::shared_ptr<WebViewShell> webview_shell(Application& application) {
    return std::make_shared<ApplicationWebViews>(application);
}

} // namespace veyra
