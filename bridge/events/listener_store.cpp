#include "bridge/events/listener_store.h"

#include <algorithm>

namespace veyra {

EventIdReservation::~EventIdReservation() {
    std::lock_guard guard(m_store->m_lock);
    m_store->let_go(m_id);
}

EventIdReservation ListenerStore::reserve_event_id() {
    std::lock_guard guard(m_lock);
    // Only a counter that has come round meets identifiers in use; passing
    // over them keeps an unlisten or an emit from naming two listeners.
    while (m_holders.contains(m_next_id))
        ++m_next_id;
    std::uint32_t id = m_next_id++;
    hold(id);
    return EventIdReservation(*this, id);
}

void ListenerStore::set_next_event_id(std::uint32_t id) {
    std::lock_guard guard(m_lock);
    m_next_id = id;
}

void ListenerStore::let_go(std::uint32_t id) {
    auto holders = m_holders.find(id);
    if (holders != m_holders.end() && --holders->second == 0)
        m_holders.erase(holders);
}

void ListenerStore::add(const std::string& webview_label, const std::string& event,
                        JsListener listener) {
    std::lock_guard guard(m_lock);
    hold(listener.id);
    m_listeners[webview_label][event].push_back(std::move(listener));
}

void ListenerStore::remove(const std::string& event, std::uint32_t id) {
    std::lock_guard guard(m_lock);
    for (auto& [label, events] : m_listeners) {
        auto list = events.find(event);
        if (list == events.end())
            continue;
        std::size_t removed = std::erase_if(
            list->second, [id](const JsListener& listener) { return listener.id == id; });
        for (; removed > 0; --removed)
            let_go(id);
        if (list->second.empty())
            events.erase(list);
    }
}

void ListenerStore::remove_webview(const std::string& webview_label) {
    std::lock_guard guard(m_lock);
    auto webview = m_listeners.find(webview_label);
    if (webview == m_listeners.end())
        return;
    for (const auto& [event, list] : webview->second)
        for (const auto& listener : list)
            let_go(listener.id);
    m_listeners.erase(webview);
}

void ListenerStore::visit(const std::string& event, const Visitor& visitor) const {
    std::lock_guard guard(m_lock);
    for (const auto& [label, events] : m_listeners) {
        auto list = events.find(event);
        if (list == events.end() || list->second.empty())
            continue;
        if (!visitor(label, list->second))
            return;
    }
}

bool ListenerStore::any(const std::string& event,
                        const std::function<bool(const std::string&)>& live,
                        const std::function<bool(const EventTarget&)>& test) const {
    std::lock_guard guard(m_lock);
    for (const auto& [label, events] : m_listeners) {
        auto list = events.find(event);
        if (list == events.end() || !live(label))
            continue;
        if (std::any_of(list->second.begin(), list->second.end(),
                        [&](const JsListener& listener) { return test(listener.target); }))
            return true;
    }
    return false;
}

std::vector<JsListener> ListenerStore::listeners(const std::string& webview_label,
                                                 const std::string& event) const {
    std::lock_guard guard(m_lock);
    auto webview = m_listeners.find(webview_label);
    if (webview == m_listeners.end())
        return {};
    auto list = webview->second.find(event);
    return list == webview->second.end() ? std::vector<JsListener>() : list->second;
}

} // namespace veyra
