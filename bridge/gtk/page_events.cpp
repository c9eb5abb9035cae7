/*
 * Builds the application's event system over its web views. ApplicationEventHost wraps web views
 * in fresh WebViewEventPage objects: every one through a snapshot, or one found by label. The
 * EventHub uses these pages to read labels and the shown document and to run script.
 * install_page_events keeps the hub among the shared values, passes each window event through
 * tell_pages and tells the hub when a document ends. Evaluation is posted to the main loop holding
 * only a weak reference, so a web view closed in between receives no script.
 */
#include "bridge/gtk/page_events.h"

#include "bridge/events/window_events.h"
#include "shell/core/fatal.h"
#include "shell/gtk/application.h"
#include "shell/gtk/web_view.h"

namespace veyra {
namespace {

class WebViewEventPage final : public EventPage {
public:
    // The labels and the shown-document handle are copied here, so later reads never touch the web
    // view, which is held only weakly.
    WebViewEventPage(Application& application, const std::shared_ptr<WebView>& webview)
        : m_application(application), m_label(webview->label()),
          m_window_label(webview->window_label()), m_webview(webview),
          m_shown(webview->shown_document()) {}

    const std::string& label() const override { return m_label; }
    const std::string& window_label() const override { return m_window_label; }

    // Any thread: the web view itself is left alone.
    DocumentId document() const override { return m_shown->get(); }

    // Fails only when the web view is already gone at the call. If it goes away before the main
    // loop runs the posted work, the script is dropped silently and the call has still succeeded.
    // The target document travels with the script.
    Status evaluate(DocumentId document, std::string script) override {
        if (m_webview.expired())
            return Error{"the webview `" + m_label + "` is gone"};
        m_application.main_loop().invoke(
            [webview = m_webview, document, script = std::move(script)]() mutable {
                if (auto alive = webview.lock())
                    alive->evaluate_script_in(document, std::move(script));
            });
        return {};
    }

private:
    Application& m_application;
    std::string m_label;
    std::string m_window_label;
    std::weak_ptr<WebView> m_webview; // locked on the main thread only
    std::shared_ptr<const ShownDocument> m_shown;
};

class ApplicationEventHost final : public EventHost {
public:
    explicit ApplicationEventHost(Application& application) : m_application(application) {}

    // Every call builds new page objects from a snapshot: web views added later are missing, and
    // no page object is kept between calls.
    std::vector<std::shared_ptr<EventPage>> pages() override {
        std::vector<std::shared_ptr<EventPage>> pages;
        for (auto& webview : m_application.webviews().snapshot())
            pages.push_back(std::make_shared<WebViewEventPage>(m_application, webview));
        return pages;
    }

    std::shared_ptr<EventPage> page(const std::string& webview_label) override {
        auto webview = m_application.webviews().find(webview_label);
        if (!webview)
            return nullptr;
        return std::make_shared<WebViewEventPage>(m_application, webview);
    }

private:
    Application& m_application;
};

// A close request is vetoed first when the hub says a page handles it, and is then still emitted
// like any other event. An event that cannot become a built-in event is reported as a file-drag
// failure and emitted nowhere. Drag delivery goes through emit_drag_event; the rest go to the
// window's pages.
void tell_pages(EventHub& events, const std::string& window_label, const WindowEvent& event) {
    if (const auto* close = std::get_if<window_events::CloseRequested>(&event)) {
        // A page that listens for its window's close requests closes the
        // window itself.
        if (events.close_is_page_task(window_label)) {
            VetoReply reply = close->reply;
            reply.veto();
        }
    }
    auto builtin = builtin_event(event);
    if (!builtin) {
        report_emit_failure(builtin.error(), "a file-drag event");
        return;
    }
    std::string name(builtin->name);
    report_emit_failure(builtin->delivery == BuiltinEvent::Delivery::drag
                            ? events.emit_drag_event(window_label, name, builtin->payload)
                            : events.emit_to_window(window_label, name, builtin->payload),
                        name);
}

} // namespace

std::shared_ptr<EventHub> install_page_events(Application& application) {
    // The hub is stored before the observers are added, so page_events finds it by the time any
    // event arrives. Each observer holds the hub, which keeps it alive while the observers stay
    // registered.
    auto events = std::make_shared<EventHub>(std::make_shared<ApplicationEventHost>(application));
    application.shared_values().put(events);
    application.add_window_event_observer(
        [events](const std::string& label, const WindowEvent& event) {
            // Observers run inside the toolkit's signal handlers, where no
            // exception may escape.
            try {
                tell_pages(*events, label, event);
            } catch (const std::exception& error) {
                write_error_line(std::string("failed to emit a window event: ") + error.what());
            }
        });
    application.add_page_end_observer(
        [events](const std::string&, DocumentId ended, PageEnd) { events->page_ended(ended); });
    return events;
}

std::shared_ptr<EventHub> page_events(Application& application) {
    return application.shared_values().get<EventHub>();
}

} // namespace veyra
