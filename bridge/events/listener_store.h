#pragma once

#include "bridge/events/event_target.h"
#include "shell/core/call.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veyra {

// One page listener as the native side records it.
struct JsListener {
    std::uint32_t id = 0;
    EventTarget target;
    friend bool operator==(const JsListener&, const JsListener&) = default;
};

class ListenerStore;

// An event identifier set aside for a listener that is being recorded: no
// other listen draws it while the reservation lives, and once the listener
// is in the store the listener holds it instead.
class EventIdReservation {
public:
    EventIdReservation(ListenerStore& store, std::uint32_t id) : m_store(&store), m_id(id) {}
    ~EventIdReservation();
    EventIdReservation(const EventIdReservation&) = delete;
    EventIdReservation& operator=(const EventIdReservation&) = delete;

    std::uint32_t id() const { return m_id; }

private:
    ListenerStore* m_store;
    std::uint32_t m_id;
};

// The application's page listeners: (web-view label, document) → event name
// → listeners in registration order, behind one lock, and the process's
// counter of event identifiers. A listener belongs to the document that
// registered it and ends with it.
class ListenerStore {
public:
    // The listeners of one document for one event name, in order.
    using Visitor = std::function<bool(const std::string& webview_label, DocumentId document,
                                       const std::vector<JsListener>&)>;

    // The next identifier that no listener holds and no reservation keeps:
    // 0 first, then one more each time, wrapping after the largest 32-bit
    // number; the counter passes over identifiers still in use.
    EventIdReservation reserve_event_id();

    // Records the listener for the document, unless `still_shown` (asked
    // under the lock) says that the document has ended: a document's end
    // (`remove_document`) takes the same lock after the web view moved on,
    // so a record is either refused or removed with its document.
    bool add(const std::string& webview_label, DocumentId document, const std::string& event,
             JsListener listener, const std::function<bool()>& still_shown);
    // Removes every listener with the identifier from the lists for the event
    // of all documents.
    void remove(const std::string& event, std::uint32_t id);
    // Removes every listener of the document: it has ended.
    void remove_document(DocumentId document);

    // Calls the visitor, with the lock held, for each document that has at
    // least one listener for the event, in label order; stops when it
    // returns false. The visitor must take no lock that is taken before
    // this one (the web-view table's).
    void visit(const std::string& event, const Visitor& visitor) const;

    // Whether any document that `live` accepts has a listener for the event
    // whose target passes.
    bool any(const std::string& event,
             const std::function<bool(const std::string& webview_label, DocumentId)>& live,
             const std::function<bool(const EventTarget&)>& test) const;

    // For tests: the listeners of one web view's documents for one event.
    std::vector<JsListener> listeners(const std::string& webview_label,
                                      const std::string& event) const;

    // Sets the counter, so that wrapping can be seen without four billion
    // registrations.
    void set_next_event_id(std::uint32_t id);

private:
    friend class EventIdReservation;
    // Under the lock: one holder more or less of the identifier.
    void hold(std::uint32_t id) { ++m_holders[id]; }
    void let_go(std::uint32_t id);

    using Page = std::pair<std::string, DocumentId>;
    mutable std::mutex m_lock;
    std::uint32_t m_next_id = 0;
    // How many listeners and reservations hold each identifier in use.
    std::unordered_map<std::uint32_t, std::size_t> m_holders;
    std::map<Page, std::map<std::string, std::vector<JsListener>>> m_listeners;
};

} // namespace veyra
