/*
 * Builds scripts from templates with two kinds of placeholder. __TEMPLATE_<name>__ is filled as
 * JSON.parse of the value's JSON text, and __RAW_<name>__ is filled verbatim. The constructor
 * finds every placeholder once and stores the text as pieces: a literal run, then a value index
 * and its form. render encodes the JSON values, and fill copies the literals and values in one
 * pass.
 */
#include "shell/core/script_template.h"

#include "shell/core/script_literals.h"

#include <algorithm>

namespace veyra {
namespace {

struct Occurrence {
    std::size_t position = 0;
    std::size_t length = 0;
    std::size_t value = 0;
    bool raw = true;
};

void find_occurrences(std::string_view text, const std::string& placeholder, std::size_t value,
                      bool raw, std::vector<Occurrence>& found) {
    // Each search resumes past the previous match, so matches of one placeholder never overlap.
    for (auto at = text.find(placeholder); at != std::string_view::npos;
         at = text.find(placeholder, at + placeholder.size()))
        found.push_back({at, placeholder.size(), value, raw});
}

std::vector<Occurrence> find_placeholders(std::string_view text,
                                          std::initializer_list<std::string_view> names) {
    std::vector<Occurrence> found;
    std::size_t index = 0;
    for (auto name : names) {
        find_occurrences(text, "__TEMPLATE_" + std::string(name) + "__", index, false, found);
        find_occurrences(text, "__RAW_" + std::string(name) + "__", index, true, found);
        ++index;
    }
    // Both forms of every name are merged into one order by position, so the constructor can cut
    // the text left to right.
    std::sort(found.begin(), found.end(),
              [](const Occurrence& a, const Occurrence& b) { return a.position < b.position; });
    return found;
}

} // namespace

// For "f(__TEMPLATE_x__, __RAW_y__)" with names {x, y}, the pieces are (0, 2, x, json_parse), (16,
// 2, y, raw) and (27, 1, 2, raw).
ScriptTemplate::ScriptTemplate(std::string_view text, std::initializer_list<std::string_view> names)
    : m_text(text), m_first_placeholder(names.size()) {
    std::size_t literal_begin = 0;
    for (const auto& occurrence : find_placeholders(m_text, names)) {
        m_pieces.push_back({literal_begin, occurrence.position - literal_begin, occurrence.value,
                            occurrence.raw ? Form::raw : Form::json_parse});
        // Kept for error texts; an entry left empty tells render that the name never occurs.
        if (m_first_placeholder[occurrence.value].empty())
            m_first_placeholder[occurrence.value] =
                m_text.substr(occurrence.position, occurrence.length);
        literal_begin = occurrence.position + occurrence.length;
    }
    // The closing piece's index equals the name count, past every value, so no value follows it.
    m_pieces.push_back({literal_begin, m_text.size() - literal_begin, names.size(), Form::raw});
}

Result<std::string> ScriptTemplate::render(std::initializer_list<TemplateValue> values) const {
    // Each JSON value is encoded once, however often its placeholder occurs.
    std::vector<std::string> encoded(values.size());
    std::vector<std::string_view> texts;
    texts.reserve(values.size());
    std::size_t index = 0;
    for (const auto& value : values) {
        if (const auto* text = value.text_value()) {
            texts.push_back(*text);
        } else if (!m_first_placeholder[index].empty()) {
            auto json = template_json(*value.json_value());
            if (!json)
                return Error{"the value of " + m_first_placeholder[index] +
                             " cannot be written as JSON: " + json.error().message};
            encoded[index] = std::move(*json);
            texts.push_back(encoded[index]);
        } else {
            texts.emplace_back();
        }
        ++index;
    }
    return fill(std::span<const std::string_view>(texts));
}

std::string ScriptTemplate::fill(std::initializer_list<std::string_view> texts) const {
    return fill(std::span<const std::string_view>(texts.begin(), texts.size()));
}

std::string ScriptTemplate::fill(std::span<const std::string_view> texts) const {
    auto text_of = [&texts](const Piece& piece) {
        // An index past the given texts yields an empty value, as for the closing piece.
        return piece.value < texts.size() ? texts[piece.value] : std::string_view();
    };
    std::size_t size = 0;
    for (const auto& piece : m_pieces)
        size += piece.length + text_of(piece).size();
    std::string rendered;
    rendered.reserve(size);
    for (const auto& piece : m_pieces) {
        rendered.append(m_text, piece.begin, piece.length);
        if (piece.form == Form::raw)
            rendered.append(text_of(piece));
        else
            rendered.append(json_parse_expression(text_of(piece)));
    }
    return rendered;
}

std::string one_line(std::string_view text) {
    std::string joined;
    joined.reserve(text.size());
    // "  a\n\n    b\n" gives "a b": the empty line adds nothing.
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Only leading spaces go; a line holding nothing but spaces becomes empty and is dropped.
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        if (!line.empty()) {
            if (!joined.empty())
                joined.push_back(' ');
            joined.append(line);
        }
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return joined;
}

} // namespace veyra
