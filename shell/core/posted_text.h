#pragma once

#include "shell/core/glib_ptr.h"

#include <cstddef>
#include <string_view>
#include <utility>

namespace veyra {

// A text a page posted to a message handler, held in the block the engine
// made it in: it moves from hand to hand and is never copied. A text longer
// than the handler takes is not made at all and arrives as only that note.
class PostedText {
public:
    static PostedText too_long() {
        PostedText text;
        text.m_too_long = true;
        return text;
    }
    static PostedText taken(GCharPtr text, std::size_t size) {
        PostedText posted;
        posted.m_text = std::move(text);
        posted.m_size = posted.m_text ? size : 0;
        return posted;
    }

    bool is_too_long() const { return m_too_long; }
    std::string_view view() const { return {m_text ? m_text.get() : "", m_size}; }
    std::size_t size() const { return m_size; }

private:
    PostedText() = default;

    GCharPtr m_text;
    std::size_t m_size = 0;
    bool m_too_long = false;
};

} // namespace veyra
