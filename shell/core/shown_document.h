#pragma once

#include "shell/core/call.h"

#include <atomic>

namespace veyra {

// Which document a web view shows now. Shared with whoever acts for a
// document on other threads (channels, listeners), so that they can ask
// without holding on to the web view itself.
class ShownDocument {
public:
    explicit ShownDocument(DocumentId first) : m_document(first) {}

    DocumentId get() const { return m_document.load(); }
    bool is(DocumentId document) const { return document != no_document && get() == document; }
    // The web view moves on to `next`; answers the document that ended.
    DocumentId replace(DocumentId next) { return m_document.exchange(next); }

private:
    std::atomic<DocumentId> m_document;
};

} // namespace veyra
