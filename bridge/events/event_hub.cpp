/*
 * Implements the hub's listening and emitting on top of the listener store and the host's pages.
 * `listen` validates the name, reserves an identifier, serialises the target, checks that the
 * calling document is still shown, runs the page's listen script and only then records the native
 * listener, asking the same check again under the store's lock. Every emit goes through `deliver`,
 * which snapshots the pages by label before visiting the store, skips documents that are no longer
 * shown, filters listeners by target, and runs one emit script per document, stopping at the first
 * failure.
 */
#include "bridge/events/event_hub.h"

#include "bridge/events/event_name.h"
#include "bridge/events/event_scripts.h"
#include "shell/core/fatal.h"

#include <algorithm>
#include <map>
#include <set>

namespace veyra {
namespace {

constexpr const char* close_requested_event = "veyra://close-requested";
// What a call of a document that has ended is answered; nobody reads it.
constexpr const char* page_gone_error = "the calling page has ended";

Result<std::string> payload_json(const nlohmann::json& payload) {
    try {
        return payload.dump();
    } catch (const nlohmann::json::exception& error) {
        return Error{error.what()};
    }
}

} // namespace

Result<std::uint32_t> EventHub::listen(const std::string& webview_label, DocumentId document,
                                       const std::string& event, const EventTarget& target,
                                       std::uint32_t handler) {
    if (!is_valid_event_name(event))
        return Error{invalid_event_name_error(event)};
    // The reservation keeps the identifier out of other listens until this function returns; its
    // destructor then drops only its own hold, so after a successful `add` the stored listener
    // still holds the identifier, and on any early return the identifier is freed.
    auto reserved = m_listeners.reserve_event_id();
    // A failing dump, such as a label that is not valid UTF-8, becomes an Error here instead of an
    // exception.
    VEYRA_ASSIGN_OR_RETURN(target_json, payload_json(target));
    auto page = m_host ? m_host->page(webview_label) : nullptr;
    if (!page)
        return Error{"failed to acquire webview reference"};
    // Asked twice: before the script runs, and again by `add` under the store's lock, where it
    // decides between recording and refusing.
    auto still_shown = [&page, document] { return page->document() == document; };
    if (!still_shown())
        return Error{page_gone_error};
    // The page's record is asked for before the native one exists, so an
    // emit never names a listener that the page cannot know yet. Should the
    // document end in between, the script does not run and the record is
    // refused or removed with the document.
    VEYRA_RETURN_IF_ERROR(
        page->evaluate(document, listen_script(event, target_json, handler, reserved.id())));
    if (!m_listeners.add(webview_label, document, event, {reserved.id(), target}, still_shown))
        return Error{page_gone_error};
    return reserved.id();
}

Status EventHub::deliver(const std::string& event, const nlohmann::json& payload,
                         const Filter& filter) {
    VEYRA_ASSIGN_OR_RETURN(payload_text, payload_json(payload));
    // The web views are read first: the web-view table's lock comes before
    // the store's.
    std::map<std::string, std::shared_ptr<EventPage>> pages;
    if (m_host)
        for (auto& page : m_host->pages())
            pages.emplace(page->label(), std::move(page));
    // Stays default-constructed when no document listens for the event; otherwise it holds the
    // result of the last evaluation that was run.
    Status outcome;
    m_listeners.visit(event, [&](const std::string& label, DocumentId document,
                                 const std::vector<JsListener>& list) {
        auto page = pages.find(label);
        // A web view that is gone, or a document that has ended, has no page
        // to run in.
        if (page == pages.end() || page->second->document() != document)
            return true;
        // An empty list, when the filter rejects every listener of a document, still produces an
        // evaluation.
        std::vector<std::uint32_t> ids;
        for (const auto& listener : list)
            if (!filter || filter(listener.target))
                ids.push_back(listener.id);
        outcome = page->second->evaluate(document, emit_script(event, payload_text, ids));
        // Returning false ends the visit, so documents after the first failing evaluation receive
        // nothing.
        return outcome.ok();
    });
    return outcome;
}

Status EventHub::emit(const std::string& event, const nlohmann::json& payload) {
    return deliver(event, payload, nullptr);
}

Status EventHub::emit_to(const EventTarget& target, const std::string& event,
                         const nlohmann::json& payload) {
    if (!is_valid_event_name(event))
        return Error{invalid_event_name_error(event)};
    // `Any` is answered here because `emit_target_matches` is never asked about it.
    if (target.kind == EventTarget::Kind::any)
        return emit(event, payload);
    return deliver(event, payload, [&target](const EventTarget& listener) {
        return emit_target_matches(target, listener);
    });
}

Status EventHub::emit_to_window(const std::string& window_label, const std::string& event,
                                const nlohmann::json& payload) {
    if (!is_valid_event_name(event))
        return Error{invalid_event_name_error(event)};
    return deliver(event, payload, [&window_label](const EventTarget& listener) {
        return window_event_matches(window_label, listener);
    });
}

Status EventHub::emit_drag_event(const std::string& window_label, const std::string& event,
                                 const nlohmann::json& payload) {
    // With no host, the page list is empty, so `labels_agree` is true and the event goes out as
    // `AnyLabel`. For window "main" with web views "main" and "side", the "side" page fails the
    // test and the event is delivered as a window event instead.
    auto pages = m_host ? m_host->pages() : std::vector<std::shared_ptr<EventPage>>();
    bool labels_agree = std::all_of(pages.begin(), pages.end(), [&](const auto& page) {
        return page->window_label() != window_label || page->label() == window_label;
    });
    if (labels_agree)
        return emit_to(EventTarget::any_label(window_label), event, payload);
    return emit_to_window(window_label, event, payload);
}

void report_emit_failure(const Status& status, std::string_view event) {
    if (!status)
        write_error_line("failed to emit " + std::string(event) + ": " + status.error().message);
}

bool EventHub::close_is_page_task(const std::string& window_label) const {
    if (!m_host)
        return false;
    // The shown pairs are gathered before the store's lock is taken, in the same lock order that
    // `deliver` keeps.
    std::set<std::pair<std::string, DocumentId>> shown;
    for (const auto& page : m_host->pages())
        shown.emplace(page->label(), page->document());
    return m_listeners.any(
        close_requested_event,
        [&shown](const std::string& label, DocumentId document) {
            return shown.contains({label, document});
        },
        [&window_label](const EventTarget& listener) {
            // Listeners for `Any` or `AnyLabel` do not count, even if they would receive the close
            // request.
            return (listener.kind == EventTarget::Kind::window ||
                    listener.kind == EventTarget::Kind::webview_window) &&
                   listener.label == window_label;
        });
}

} // namespace veyra
