#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// A script template split at its raw placeholders (`__RAW_<name>__`); the
// untyped part of PreparedTemplate.
class TemplatePieces {
public:
    TemplatePieces(std::string_view text, std::span<const std::string_view> names);
    std::string render(std::span<const std::string_view> values) const;

private:
    struct Piece {
        std::size_t begin = 0; // of the literal text before the value
        std::size_t length = 0;
        std::size_t value = 0; // index into the values; none for the last piece
    };
    std::string m_text;
    std::vector<Piece> m_pieces; // the last one holds the text after every value
};

// A script template split once at its raw placeholders, for scripts made on
// every event or answer. Rendering copies the text between the placeholders
// and the values in one pass; no value is searched for placeholders, so a
// page's text that looks like one stays as it is. Values go in verbatim:
// the caller hands in JSON texts, numbers and names that are already safe
// where their placeholder stands.
template <std::size_t Count> class PreparedTemplate {
public:
    // `names` are the placeholders' names in the order `render` takes their
    // values; each may occur any number of times in the text.
    PreparedTemplate(std::string_view text, const std::array<std::string_view, Count>& names)
        : m_pieces(text, names) {}

    std::string render(const std::array<std::string_view, Count>& values) const {
        return m_pieces.render(values);
    }

private:
    TemplatePieces m_pieces;
};

// The template's lines without their indentation, joined by single spaces,
// with no final line break: the short scripts sent on every event or answer
// stay one line, as they were always written.
std::string one_line(std::string_view text);

} // namespace veyra
