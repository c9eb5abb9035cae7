/*
 * Splits a template text once into literal pieces separated by "__RAW_<name>__" placeholders, then
 * renders it by placing values between those pieces. one_line joins indented lines into a single
 * line. Each piece holds a literal span of the text and the index of the value that follows it.
 */
#include "shell/core/prepared_template.h"

#include <algorithm>

namespace veyra {
namespace {

struct Occurrence {
    std::size_t position = 0;
    std::size_t length = 0;
    std::size_t value = 0;
};

std::vector<Occurrence> find_placeholders(std::string_view text,
                                          std::span<const std::string_view> names) {
    std::vector<Occurrence> found;
    for (std::size_t index = 0; index < names.size(); ++index) {
        const std::string placeholder = "__RAW_" + std::string(names[index]) + "__";
        // The search resumes after each match, so one occurrence is never counted twice; the later
        // sort puts the matches of all names in text order.
        for (auto at = text.find(placeholder); at != std::string_view::npos;
             at = text.find(placeholder, at + placeholder.size()))
            found.push_back({at, placeholder.size(), index});
    }
    std::sort(found.begin(), found.end(),
              [](const Occurrence& a, const Occurrence& b) { return a.position < b.position; });
    return found;
}

} // namespace

TemplatePieces::TemplatePieces(std::string_view text, std::span<const std::string_view> names)
    : m_text(text) {
    std::size_t literal_begin = 0;
    for (const auto& occurrence : find_placeholders(m_text, names)) {
        // Example: "a__RAW_x__b" with names {"x"} gives pieces {0, 1, 0} and {10, 1, 1}; rendering
        // with {"V"} yields "aVb".
        m_pieces.push_back({literal_begin, occurrence.position - literal_begin, occurrence.value});
        literal_begin = occurrence.position + occurrence.length;
    }
    // The last piece takes names.size() as its index, which render treats as no value, so only the
    // trailing literal is written.
    m_pieces.push_back({literal_begin, m_text.size() - literal_begin, names.size()});
}

std::string TemplatePieces::render(std::span<const std::string_view> values) const {
    auto value_of = [&values](const Piece& piece) {
        // Indexes beyond the given values render as empty, so too few values leave blanks rather
        // than reading past the span.
        return piece.value < values.size() ? values[piece.value] : std::string_view();
    };
    // The total size is summed first so the string allocates once.
    std::size_t size = 0;
    for (const auto& piece : m_pieces)
        size += piece.length + value_of(piece).size();
    std::string rendered;
    rendered.reserve(size);
    for (const auto& piece : m_pieces) {
        rendered.append(m_text, piece.begin, piece.length);
        rendered.append(value_of(piece));
    }
    return rendered;
}

std::string one_line(std::string_view text) {
    std::string joined;
    joined.reserve(text.size());
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Only leading spaces are stripped; tabs and trailing spaces stay. Example: "  a\n\n    b"
        // becomes "a b".
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        if (!line.empty()) {
            if (!joined.empty())
                joined.push_back(' ');
            joined.append(line);
        }
        // A missing final LF consumes the rest, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return joined;
}

} // namespace veyra
