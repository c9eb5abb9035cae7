#include "bridge/events/listener_store.h"

#include <algorithm>

namespace veyra {

bool ListenerStore::add(const std::string& webview_label, DocumentId document,
                        const std::string& event, JsListener listener,
                        const std::function<bool()>& still_shown) {
    std::lock_guard guard(m_lock);
    if (!still_shown())
        return false;
    m_listeners[{webview_label, document}][event].push_back(std::move(listener));
    return true;
}

void ListenerStore::remove(const std::string& event, std::uint32_t id) {
    std::lock_guard guard(m_lock);
    for (auto& [page, events] : m_listeners) {
        auto list = events.find(event);
        if (list == events.end())
            continue;
        std::erase_if(list->second, [id](const JsListener& listener) { return listener.id == id; });
        if (list->second.empty())
            events.erase(list);
    }
}

void ListenerStore::remove_document(DocumentId document) {
    std::lock_guard guard(m_lock);
    std::erase_if(m_listeners,
                  [document](const auto& entry) { return entry.first.second == document; });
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
    for (const auto& [page, events] : m_listeners) {
        if (page.first != webview_label)
            continue;
        if (auto list = events.find(event); list != events.end())
            found.insert(found.end(), list->second.begin(), list->second.end());
    }
    return found;
}

} // namespace veyra
