#include "bridge/gtk/channel_host.h"

#include "shell/gtk/application.h"
#include "shell/gtk/web_view.h"

namespace veyra {
namespace {

class WebViewChannelHost : public ChannelHost,
                           public std::enable_shared_from_this<WebViewChannelHost> {
public:
    WebViewChannelHost(Application& application, WebView& webview)
        : m_application(application), m_label(webview.label()), m_webview(webview.weak_from_this()),
          m_queue(channel_data_queue(application)) {}

    void evaluate(std::string script) override {
        m_application.main_loop().invoke(
            [this_host = shared_from_this(), script = std::move(script)]() mutable {
                if (auto webview = this_host->current_webview())
                    webview->evaluate_script(std::move(script));
            });
    }

    std::optional<std::uint32_t> queue(AnswerBody body) override {
        // Data for a web view that is gone, or whose label now names another
        // one, is dropped.
        if (!current_webview())
            return std::nullopt;
        return m_queue->push(m_label, std::move(body));
    }

private:
    // The web view, while the registry still maps the label to it.
    std::shared_ptr<WebView> current_webview() const {
        auto webview = m_webview.lock();
        if (!webview || m_application.webviews().find(m_label) != webview)
            return nullptr;
        return webview;
    }

    Application& m_application;
    std::string m_label;
    std::weak_ptr<WebView> m_webview;
    std::shared_ptr<ChannelDataQueue> m_queue;
};

} // namespace

std::shared_ptr<ChannelHost> make_channel_host(Application& application, WebView& webview) {
    return std::make_shared<WebViewChannelHost>(application, webview);
}

std::shared_ptr<ChannelDataQueue> channel_data_queue(Application& application) {
    return application.shared_values().get<ChannelDataQueue>();
}

} // namespace veyra
