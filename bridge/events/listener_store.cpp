/*
 * Keeps every page listener under one mutex, together with a count of holders for each identifier.
 * Reservations and recorded listeners both add to that count, and an identifier becomes free for
 * reuse only when its count falls to zero.
 */
#include "bridge/events/listener_store.h"

#include <algorithm>

namespace veyra {

// Takes the store's lock, so the store must outlive every reservation it hands out.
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
    // The unsigned post-increment wraps the counter from the largest value back to 0.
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
    // Releasing an identifier that has no entry is ignored.
    if (holders != m_holders.end() && --holders->second == 0)
        m_holders.erase(holders);
}

bool ListenerStore::add(const std::string& webview_label, DocumentId document,
                        const std::string& event, JsListener listener,
                        const std::function<bool()>& still_shown) {
    std::lock_guard guard(m_lock);
    if (!still_shown())
        return false;
    hold(listener.id);
    // `operator[]` creates the document's entry and its event list on the first listener.
    m_listeners[{webview_label, document}][event].push_back(std::move(listener));
    return true;
}

void ListenerStore::remove(const std::string& event, std::uint32_t id) {
    std::lock_guard guard(m_lock);
    for (auto& [page, events] : m_listeners) {
        auto list = events.find(event);
        if (list == events.end())
            continue;
        // The same identifier can appear under several documents; each removed copy releases one
        // hold.
        std::size_t removed = std::erase_if(
            list->second, [id](const JsListener& listener) { return listener.id == id; });
        for (; removed > 0; --removed)
            let_go(id);
        if (list->second.empty())
            events.erase(list);
    }
}

void ListenerStore::remove_document(DocumentId document) {
    std::lock_guard guard(m_lock);
    // Each listener's hold is released before its document's entry is erased, so its identifier
    // can be reused.
    std::erase_if(m_listeners, [this, document](const auto& entry) {
        if (entry.first.second != document)
            return false;
        for (const auto& [event, list] : entry.second)
            for (const auto& listener : list)
                let_go(listener.id);
        return true;
    });
}

void ListenerStore::visit(const std::string& event, const Visitor& visitor) const {
    std::lock_guard guard(m_lock);
    for (const auto& [page, events] : m_listeners) {
        auto list = events.find(event);
        if (list == events.end() || list->second.empty())
            continue;
        if (!visitor(page.first, page.second, list->second))
            return;
    }
}

bool ListenerStore::any(
    const std::string& event,
    const std::function<bool(const std::string& webview_label, DocumentId)>& live,
    const std::function<bool(const EventTarget&)>& test) const {
    std::lock_guard guard(m_lock);
    for (const auto& [page, events] : m_listeners) {
        auto list = events.find(event);
        // `live` is asked only about documents that have a list for this event.
        if (list == events.end() || !live(page.first, page.second))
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
    std::vector<JsListener> found;
    // Keys are ordered by label and then document, so every document of the web view is scanned
    // and their listeners are appended in document order.
    for (const auto& [page, events] : m_listeners) {
        if (page.first != webview_label)
            continue;
        if (auto list = events.find(event); list != events.end())
            found.insert(found.end(), list->second.begin(), list->second.end());
    }
    return found;
}

} // namespace veyra
