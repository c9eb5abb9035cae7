#pragma once

#include "bridge/events/event_target.h"
#include "bridge/events/listener_store.h"
#include "shell/core/result.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// One web view as events see it: its labels, the document it shows and a
// way to run a script in that document.
class EventPage {
public:
    virtual ~EventPage() = default;
    virtual const std::string& label() const = 0;
    virtual const std::string& window_label() const = 0;
    // The document shown now; `no_document` once the web view is gone.
    virtual DocumentId document() const = 0;
    // Requests the evaluation (on the main thread), which runs only while
    // the web view still shows `document`; fails when the web view is gone.
    virtual Status evaluate(DocumentId document, std::string script) = 0;
};

// What the events need from the running application: its web views. The
// shell's side implements it.
class EventHost {
public:
    virtual ~EventHost() = default;
    // The web views that exist now, read under the web-view table's lock,
    // which is released again before the listener store's lock is taken.
    virtual std::vector<std::shared_ptr<EventPage>> pages() = 0;
    virtual std::shared_ptr<EventPage> page(const std::string& webview_label) = 0;
};

// The event system of the application: page listeners and the emitting of
// events to them.
class EventHub {
public:
    // Without a host there are no web views: nothing is ever delivered.
    explicit EventHub(std::shared_ptr<EventHost> host = nullptr) : m_host(std::move(host)) {}

    ListenerStore& listeners() { return m_listeners; }

    // Records a listener in the calling document and in the store; answers
    // its identifier. The event name must be valid. A document that has
    // ended by now gets neither record.
    Result<std::uint32_t> listen(const std::string& webview_label, DocumentId document,
                                 const std::string& event, const EventTarget& target,
                                 std::uint32_t handler);
    void unlisten(const std::string& event, std::uint32_t id) { m_listeners.remove(event, id); }
    // The document ended (a new one was committed, its page process ended,
    // or the web view went): its page records are gone, and so are its
    // native ones.
    void page_ended(DocumentId document) { m_listeners.remove_document(document); }

    // To every listener of the name, whatever its target.
    Status emit(const std::string& event, const nlohmann::json& payload);
    // To the listeners whose target matches (`Any` is emitted to everyone);
    // an invalid name emits nothing.
    Status emit_to(const EventTarget& target, const std::string& event,
                   const nlohmann::json& payload);
    // A window's own event: to listeners for `Any`, `Window` or
    // `WebviewWindow` of the window's label.
    Status emit_to_window(const std::string& window_label, const std::string& event,
                          const nlohmann::json& payload);
    // A file-drag event of the window: to `AnyLabel` of its label when every
    // web view of the window carries that label, else as a window event.
    Status emit_drag_event(const std::string& window_label, const std::string& event,
                           const nlohmann::json& payload);

    // Whether a page listener of "veyra://close-requested" for `Window` or
    // `WebviewWindow` of the label, in a document that a web view shows now,
    // makes closing the page's task.
    bool close_is_page_task(const std::string& window_label) const;

private:
    using Filter = std::function<bool(const EventTarget&)>;
    Status deliver(const std::string& event, const nlohmann::json& payload, const Filter& filter);

    std::shared_ptr<EventHost> m_host;
    ListenerStore m_listeners;
};

// Events the native side emits on its own (window events, creations) have no
// caller to answer: a failure is written to standard error.
void report_emit_failure(const Status& status, std::string_view event);

} // namespace veyra
