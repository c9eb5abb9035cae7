/*
 * Parses a media type such as `text/plain; charset="utf-8"` into a lowercased type and subtype and
 * an ordered list of parameters, or gives nothing when any part is malformed. A `Cursor` walks the
 * text once, and `parse_media_type` drives it through type, slash, subtype and each `;name=value`
 * pair. The text is accepted only when the cursor reaches its end. Spaces and tabs are allowed at
 * the start and around ';', but not around '/' or '='.
 */
#include "bridge/transport/media_type.h"

namespace veyra {
namespace {

// RFC 7230 token characters.
bool is_token_char(char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_space(char c) {
    return c == ' ' || c == '\t';
}

std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}
    bool at_end() const { return m_at >= m_text.size(); }
    // Valid only when `at_end` is false.
    char peek() const { return m_text[m_at]; }
    void skip_space() {
        while (!at_end() && is_space(peek()))
            ++m_at;
    }
    bool consume(char c) {
        if (at_end() || peek() != c)
            return false;
        ++m_at;
        return true;
    }
    // May return an empty view; callers treat an empty token as a failure.
    std::string_view token() {
        std::size_t start = m_at;
        while (!at_end() && is_token_char(peek()))
            ++m_at;
        return m_text.substr(start, m_at - start);
    }
    // Called after the opening quote is consumed. A backslash takes the next character as written.
    // Nothing is returned if the closing quote is missing or the text ends right after a
    // backslash.
    std::optional<std::string> quoted_string() {
        std::string value;
        while (!at_end()) {
            char c = m_text[m_at++];
            if (c == '"')
                return value;
            if (c == '\\') {
                if (at_end())
                    return std::nullopt;
                c = m_text[m_at++];
            }
            value += c;
        }
        return std::nullopt;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

} // namespace

std::optional<MediaType> parse_media_type(std::string_view text) {
    Cursor cursor(text);
    cursor.skip_space();
    MediaType media;
    auto type = cursor.token();
    // Nothing if the type is empty or no '/' follows it at once.
    if (type.empty() || !cursor.consume('/'))
        return std::nullopt;
    auto subtype = cursor.token();
    if (subtype.empty())
        return std::nullopt;
    media.type = lower(type);
    media.subtype = lower(subtype);
    cursor.skip_space();
    while (cursor.consume(';')) {
        cursor.skip_space();
        auto name = cursor.token();
        if (name.empty() || !cursor.consume('='))
            return std::nullopt;
        std::string value;
        if (cursor.consume('"')) {
            auto quoted = cursor.quoted_string();
            if (!quoted)
                return std::nullopt;
            value = *quoted;
        } else {
            value = std::string(cursor.token());
            if (value.empty())
                return std::nullopt;
        }
        // Names are lowercased but values are kept as written, and a repeated name adds another
        // entry in order.
        media.parameters.emplace_back(lower(name), value);
        cursor.skip_space();
    }
    // Text left over after the last parameter, as in "text/plain x", refuses the whole type.
    if (!cursor.at_end())
        return std::nullopt;
    return media;
}

} // namespace veyra
