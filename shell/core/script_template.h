#pragma once

#include "shell/core/result.h"

#include <cstddef>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veyra {

// The value of one placeholder: a JSON value, which the renderer encodes,
// or a text the caller has already made (a script fragment, or a JSON text
// when it stands in a `__TEMPLATE_` placeholder), which goes in as it is.
// A text is only viewed: it must outlive the rendering.
class TemplateValue {
public:
    static TemplateValue json(nlohmann::json value) { return TemplateValue(std::move(value)); }
    static TemplateValue text(std::string_view text) { return TemplateValue(text); }

    const nlohmann::json* json_value() const { return std::get_if<nlohmann::json>(&m_value); }
    const std::string_view* text_value() const { return std::get_if<std::string_view>(&m_value); }

private:
    explicit TemplateValue(std::variant<nlohmann::json, std::string_view> value)
        : m_value(std::move(value)) {}
    std::variant<nlohmann::json, std::string_view> m_value;
};

// A script template split once at its placeholders, then filled in one pass
// that copies the text between them and the values; no value is searched
// for placeholders, so a page's text that looks like one stays as it is.
// A placeholder says how its value is written:
// - `__TEMPLATE_<name>__` becomes the expression JSON.parse('<JSON text>'),
//   the JSON text escaped for the single quotes;
// - `__RAW_<name>__` becomes the value itself: a text verbatim, a JSON
//   value as its JSON text.
class ScriptTemplate {
public:
    // `names` are the placeholders' names in the order the values are given;
    // each may stand in the text in either form, any number of times. A
    // value that is not given is empty.
    ScriptTemplate(std::string_view text, std::initializer_list<std::string_view> names);

    // Fails when a JSON value cannot be written (text that is not valid
    // UTF-8), naming its placeholder.
    Result<std::string> render(std::initializer_list<TemplateValue> values) const;

    // For scripts made on every event, answer and message: every value is a
    // text the caller has made, so nothing is encoded and nothing can fail.
    std::string fill(std::initializer_list<std::string_view> texts) const;

private:
    enum class Form { json_parse, raw };
    struct Piece {
        std::size_t begin = 0; // of the literal text before the value
        std::size_t length = 0;
        std::size_t value = 0; // index into the values; none for the last piece
        Form form = Form::raw;
    };
    std::string fill(std::span<const std::string_view> texts) const;

    std::string m_text;
    std::vector<Piece> m_pieces;                  // the last one holds the text after every value
    std::vector<std::string> m_first_placeholder; // per value, for failures; empty if absent
};

// The template's lines without their indentation, joined by single spaces,
// with no final line break: the short scripts sent on every event or answer
// stay one line, as they were always written.
std::string one_line(std::string_view text);

} // namespace veyra
