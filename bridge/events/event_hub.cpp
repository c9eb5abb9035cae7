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

Result<std::string> payload_json(const nlohmann::json& payload) {
    try {
        return payload.dump();
    } catch (const nlohmann::json::exception& error) {
        return Error{error.what()};
    }
}

} // namespace

Result<std::uint32_t> EventHub::listen(const std::string& webview_label, const std::string& event,
                                       const EventTarget& target, std::uint32_t handler) {
    if (!is_valid_event_name(event))
        return Error{invalid_event_name_error(event)};
    auto reserved = m_listeners.reserve_event_id();
    VEYRA_ASSIGN_OR_RETURN(target_json, payload_json(target));
    auto page = m_host ? m_host->page(webview_label) : nullptr;
    if (!page)
        return Error{"failed to acquire webview reference"};
    // The page's record is asked for before the native one exists, so an
    // emit never names a listener that the page cannot know yet.
    VEYRA_RETURN_IF_ERROR(
        page->evaluate(listen_script(event, target_json, handler, reserved.id())));
    m_listeners.add(webview_label, event, {reserved.id(), target});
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
    Status outcome;
    m_listeners.visit(event, [&](const std::string& label, const std::vector<JsListener>& list) {
        auto page = pages.find(label);
        if (page == pages.end())
            return true; // a web view that is gone has no page to run in
        std::vector<std::uint32_t> ids;
        for (const auto& listener : list)
            if (!filter || filter(listener.target))
                ids.push_back(listener.id);
        outcome = page->second->evaluate(emit_script(event, payload_text, ids));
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
    std::set<std::string> live;
    for (const auto& page : m_host->pages())
        live.insert(page->label());
    return m_listeners.any(
        close_requested_event, [&live](const std::string& label) { return live.contains(label); },
        [&window_label](const EventTarget& listener) {
            return (listener.kind == EventTarget::Kind::window ||
                    listener.kind == EventTarget::Kind::webview_window) &&
                   listener.label == window_label;
        });
}

} // namespace veyra
