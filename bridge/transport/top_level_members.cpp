#include "bridge/transport/top_level_members.h"

#include <cstdint>
#include <functional>
#include <limits>

namespace veyra {
namespace {

// A cursor over the text; every read moves forward, so a scan is linear.
class Cursor {
public:
    explicit Cursor(std::string_view text, std::size_t at = 0) : m_text(text), m_at(at) {}

    std::size_t position() const { return m_at; }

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
        if (auto end = m_text.find('"', m_at);
            end != std::string_view::npos && end - m_at > long_string_bytes)
            value.reserve(end - m_at); // the length up to the first quote, escaped or not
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

    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

private:
    // Strings longer than this are given their room at once.
    static constexpr std::size_t long_string_bytes = 4096;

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
    std::size_t m_at;
};

constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

// The positions of member names in a text, looked up by name: an open
// hash table of 32-bit positions (texts are far shorter than 4 GiB), sized
// once for a number of names. A name is compared by reading it again from
// the text, so the table holds no copy of any name.
class NamePositions {
public:
    NamePositions(std::string_view text, std::size_t room)
        : m_text(text), m_room(room), m_slots(room + room / 3 + 1, 0) {}

    std::size_t room() const { return m_room; }

    // The slot for `name`: the position (plus one) of the member of that
    // name stored last, or 0 when there is none yet.
    std::uint32_t& slot(const std::string& name) {
        std::size_t at = std::hash<std::string>{}(name) % m_slots.size();
        while (m_slots[at] != 0 && !name_at(m_slots[at] - 1, name))
            at = (at + 1) % m_slots.size();
        return m_slots[at];
    }

    const std::vector<std::uint32_t>& slots() const { return m_slots; }

private:
    bool name_at(std::size_t position, const std::string& name) const {
        Cursor cursor(m_text, position);
        if (auto plain = cursor.plain_string())
            return *plain == name;
        return Cursor(m_text, position).string() == name;
    }

    std::string_view m_text;
    std::size_t m_room;
    std::vector<std::uint32_t> m_slots;
};

// One member as a walk over an object meets it.
struct Member {
    const std::string& name;
    std::size_t name_position;
    std::string_view value;
};

struct Walk {
    bool object = false;
    bool complete = false;
    bool stopped = false;
};

// Walks over the members of the object that `text` begins with, calling
// `visit` with each; a visit that answers false stops the walk.
Walk walk_members(std::string_view text, const std::function<bool(const Member&)>& visit) {
    Walk walk;
    Cursor cursor(text);
    if (!cursor.take('{'))
        return walk;
    walk.object = true;
    for (bool first = true; !cursor.take('}'); first = false) {
        if (!first && !cursor.take(','))
            return walk;
        cursor.skip_space();
        std::size_t name_position = cursor.position();
        auto name = cursor.string();
        if (!name || !cursor.take(':'))
            return walk;
        cursor.skip_space();
        std::size_t value_start = cursor.position();
        if (!cursor.skip_value())
            return walk;
        std::size_t value_end = cursor.position();
        while (value_end > value_start && Cursor::is_space(text[value_end - 1]))
            --value_end;
        if (!visit({*name, name_position, text.substr(value_start, value_end - value_start)})) {
            walk.stopped = true;
            return walk;
        }
    }
    walk.complete = cursor.at_end();
    return walk;
}

std::size_t count_members(std::string_view text) {
    std::size_t count = 0;
    walk_members(text, [&count](const Member&) { return ++count, true; });
    return count;
}

// A table of positions with room for every member of `text`, when a small
// one was not enough.
NamePositions positions_for_all(std::string_view text) {
    return NamePositions(text, count_members(text));
}

// Most objects have a handful of members: their table is this small, and
// only a larger object is counted first.
constexpr std::size_t few_members = 32;

// The scan with a table of the given room; nothing when it had too little.
std::optional<TopLevelMembers> scan_members(std::string_view text,
                                            std::span<const std::string_view> names,
                                            NamePositions positions) {
    TopLevelMembers found;
    found.values.resize(names.size());
    std::size_t seen = 0;
    Walk walk = walk_members(text, [&](const Member& member) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (member.name == names[i]) {
                ++found.values[i].count;
                found.values[i].text = member.value;
            }
        }
        if (found.first_duplicate)
            return true; // only the first repetition is reported
        if (++seen > positions.room())
            return false;
        std::uint32_t& slot = positions.slot(member.name);
        // A repeated empty name has never counted as a duplicate here, and
        // messages that repeat it are still taken as they always were.
        if (slot != 0 && !member.name.empty())
            found.first_duplicate = member.name;
        slot = static_cast<std::uint32_t>(member.name_position + 1);
        return true;
    });
    if (walk.stopped)
        return std::nullopt;
    found.object = walk.object;
    found.complete = walk.complete;
    return found;
}

} // namespace

TopLevelMembers scan_top_level_members(std::string_view text,
                                       std::span<const std::string_view> names) {
    // The JSON library passes over a byte order mark at the very start.
    if (text.starts_with(utf8_byte_order_mark))
        text.remove_prefix(utf8_byte_order_mark.size());
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        return {};
    if (auto found = scan_members(text, names, NamePositions(text, few_members)))
        return *found;
    return *scan_members(text, names, positions_for_all(text));
}

std::optional<std::string_view> plain_string_content(std::string_view value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return std::nullopt;
    std::string_view content = value.substr(1, value.size() - 2);
    if (content.find_first_of("\\\"") != std::string_view::npos)
        return std::nullopt;
    return content;
}

std::optional<std::string> unescaped_string(std::string_view value) {
    Cursor cursor(value);
    auto text = cursor.string();
    if (!text || !cursor.at_end())
        return std::nullopt;
    return text;
}

bool last_values_are_strings(std::string_view text) {
    bool all_strings = true;
    walk_members(text, [&](const Member& member) {
        all_strings = member.value.starts_with('"');
        return all_strings;
    });
    if (all_strings)
        return true;
    // Some value is not a string: whether a later member of the same name
    // gives a string after all is read from the last position of each name.
    NamePositions positions = positions_for_all(text);
    walk_members(text, [&](const Member& member) {
        positions.slot(member.name) = static_cast<std::uint32_t>(member.name_position + 1);
        return true;
    });
    for (std::uint32_t slot : positions.slots()) {
        if (slot == 0)
            continue;
        Cursor cursor(text, slot - 1);
        if (!cursor.string() || !cursor.take(':'))
            return false;
        cursor.skip_space();
        if (cursor.position() >= text.size() || text[cursor.position()] != '"')
            return false;
    }
    return true;
}

} // namespace veyra
