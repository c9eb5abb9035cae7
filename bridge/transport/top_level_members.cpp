#include "bridge/transport/top_level_members.h"

#include <unordered_set>

namespace veyra {
namespace {

// A cursor over the text; every read moves forward, so a scan is linear.
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    void skip_space() {
        while (m_at < m_text.size() && is_space(m_text[m_at]))
            ++m_at;
    }
    bool take(char expected) {
        skip_space();
        if (m_at >= m_text.size() || m_text[m_at] != expected)
            return false;
        ++m_at;
        return true;
    }
    bool at_end() {
        skip_space();
        return m_at >= m_text.size();
    }

    // A string at the cursor, unescaped as the parser would keep it. Nothing
    // when it is not a string or an escape is malformed.
    std::optional<std::string> string() {
        if (!take('"'))
            return std::nullopt;
        std::string value;
        while (m_at < m_text.size()) {
            char c = m_text[m_at++];
            if (c == '"')
                return value;
            if (c != '\\') {
                value += c;
            } else if (!unescape(value)) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // A string without escapes at the cursor: its text between the quotes,
    // read without a copy. Nothing, and the cursor where it was, otherwise.
    std::optional<std::string_view> plain_string() {
        skip_space();
        if (m_at >= m_text.size() || m_text[m_at] != '"')
            return std::nullopt;
        std::size_t start = m_at + 1;
        std::size_t end = m_text.find_first_of("\\\"", start);
        if (end == std::string_view::npos || m_text[end] != '"')
            return std::nullopt;
        m_at = end + 1;
        return m_text.substr(start, end - start);
    }

    // Skips one value of any kind; brackets and strings are followed, their
    // content is not checked.
    bool skip_value() {
        skip_space();
        std::size_t depth = 0;
        while (m_at < m_text.size()) {
            char c = m_text[m_at];
            if (c == '"') {
                if (!skip_string())
                    return false;
            } else if (c == '{' || c == '[') {
                ++depth;
                ++m_at;
            } else if (c == '}' || c == ']') {
                if (depth == 0)
                    return true; // the end of the enclosing object
                --depth;
                ++m_at;
            } else if (c == ',' && depth == 0) {
                return true;
            } else {
                ++m_at;
            }
            if (depth == 0 && (c == '"' || c == '}' || c == ']'))
                return true;
        }
        return depth == 0;
    }

private:
    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    bool skip_string() {
        ++m_at; // the opening quote
        while (m_at < m_text.size()) {
            char c = m_text[m_at++];
            if (c == '\\')
                ++m_at;
            else if (c == '"')
                return true;
        }
        return false;
    }

    std::optional<unsigned> hex4() {
        if (m_text.size() - m_at < 4)
            return std::nullopt;
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = m_text[m_at++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned>(c - 'A' + 10);
            else
                return std::nullopt;
        }
        return code;
    }

    // One escape after its backslash, appended as UTF-8.
    bool unescape(std::string& value) {
        if (m_at >= m_text.size())
            return false;
        char c = m_text[m_at++];
        switch (c) {
        case '"':
        case '\\':
        case '/':
            value += c;
            return true;
        case 'b':
            value += '\b';
            return true;
        case 'f':
            value += '\f';
            return true;
        case 'n':
            value += '\n';
            return true;
        case 'r':
            value += '\r';
            return true;
        case 't':
            value += '\t';
            return true;
        case 'u':
            return unescape_code_point(value);
        default:
            return false;
        }
    }

    bool unescape_code_point(std::string& value) {
        auto code = hex4();
        if (!code)
            return false;
        if (*code >= 0xD800 && *code <= 0xDBFF) {
            // A high surrogate must be followed by a low one.
            if (m_text.substr(m_at, 2) != "\\u")
                return false;
            m_at += 2;
            auto low = hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF)
                return false;
            *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
        } else if (*code >= 0xDC00 && *code <= 0xDFFF) {
            return false;
        }
        append_utf8(value, *code);
        return true;
    }

    static void append_utf8(std::string& value, unsigned code) {
        if (code < 0x80) {
            value += static_cast<char>(code);
        } else if (code < 0x800) {
            value += static_cast<char>(0xC0 | (code >> 6));
            value += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            value += static_cast<char>(0xE0 | (code >> 12));
            value += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            value += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            value += static_cast<char>(0xF0 | (code >> 18));
            value += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            value += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            value += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

} // namespace

TopLevelMembers scan_top_level_members(std::string_view text, std::string_view sought) {
    TopLevelMembers found;
    // The JSON library passes over a byte order mark at the very start.
    if (text.starts_with(utf8_byte_order_mark))
        text.remove_prefix(utf8_byte_order_mark.size());
    Cursor cursor(text);
    if (!cursor.take('{'))
        return found;
    found.object = true;
    std::unordered_set<std::string> names;
    std::optional<std::string_view> sought_text;
    std::size_t sought_count = 0;
    bool first = true;
    while (!cursor.take('}')) {
        if (!first && !cursor.take(','))
            return found;
        first = false;
        auto name = cursor.string();
        if (!name || !cursor.take(':'))
            return found;
        bool is_sought = *name == sought;
        // A repeated empty name has never counted as a duplicate here, and
        // messages that repeat it are still taken as they always were.
        if (!names.insert(*name).second && !found.first_duplicate && !name->empty())
            found.first_duplicate = *name;
        if (is_sought) {
            ++sought_count;
            sought_text = cursor.plain_string();
            if (sought_text)
                continue;
        }
        if (!cursor.skip_value())
            return found;
    }
    if (!cursor.at_end())
        return found;
    found.complete = true;
    if (sought_count == 1)
        found.sought_text = sought_text;
    return found;
}

} // namespace veyra
