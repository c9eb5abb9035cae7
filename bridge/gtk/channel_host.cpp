#include "bridge/gtk/channel_host.h"

#include "shell/core/allocator_tuning.h"
#include "shell/gtk/application.h"
#include "shell/gtk/web_view.h"

namespace veyra {
namespace {

class WebViewChannelHost : public ChannelHost {
public:
    WebViewChannelHost(Application& application, WebView& webview, DocumentId document)
        : m_application(application), m_webview(webview.weak_from_this()),
          m_shown(webview.shown_document()), m_document(document),
          m_queue(channel_data_queue(application)) {}

    void evaluate(std::string script) override {
        m_application.main_loop().invoke(
            [webview = m_webview, document = m_document, script = std::move(script)]() mutable {
                if (auto alive = webview.lock())
                    alive->evaluate_script_in(document, std::move(script));
            });
    }

    std::optional<std::uint32_t> queue(AnswerBody body) override {
        // Data for a document that has ended is dropped. Any thread: the
        // web view itself is left alone.
        if (!m_queue)
            return std::nullopt;
        return m_queue->push(m_document, std::move(body),
                             [this] { return m_shown->is(m_document); });
    }

private:
    Application& m_application;
    std::weak_ptr<WebView> m_webview; // locked on the main thread only
    std::shared_ptr<const ShownDocument> m_shown;
    DocumentId m_document;
    std::shared_ptr<ChannelDataQueue> m_queue;
};

} // namespace

std::shared_ptr<ChannelHost> make_channel_host(Application& application, WebView& webview,
                                               DocumentId document) {
    return std::make_shared<WebViewChannelHost>(application, webview, document);
}

std::shared_ptr<ChannelDataQueue> install_channel_data_queue(Application& application) {
    auto queue = std::make_shared<ChannelDataQueue>();
    application.shared_values().put(queue);
    application.add_page_end_observer([queue](const std::string&, DocumentId ended, PageEnd) {
        // Observers run on the main thread, where the freed memory is
        // given back once the program is idle.
        if (queue->drop(ended) >= large_body_bytes)
            return_freed_memory_when_idle();
    });
    return queue;
}

std::shared_ptr<ChannelDataQueue> channel_data_queue(Application& application) {
    return application.shared_values().get<ChannelDataQueue>();
}

} // namespace veyra
