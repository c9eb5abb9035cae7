/*
 * Renders script templates by plain text substitution. TemplateValues records placeholder and
 * replacement pairs in order, and render_template applies them one after another. Raw text is
 * inserted as is, while a JSON value becomes a JSON.parse('...') expression whose JSON text is
 * escaped to stand between single quotes.
 */
#include "bridge/core/template.h"

namespace veyra {
namespace {

void replace_all(std::string& text, std::string_view placeholder, std::string_view replacement) {
    // find with an empty needle matches at every position, so an empty placeholder would never end
    // the loop.
    if (placeholder.empty())
        return;
    std::size_t position = 0;
    while ((position = text.find(placeholder, position)) != std::string::npos) {
        text.replace(position, placeholder.size(), replacement);
        // Searching resumes after the inserted text, so a replacement that holds the placeholder
        // (e.g. "A" by "AA") is not replaced again.
        position += replacement.size();
    }
}

} // namespace

TemplateValues& TemplateValues::value(std::string_view name, nlohmann::json value) {
    // For example, value("key", 1) fills the placeholder __TEMPLATE_key__.
    m_fills.push_back({"__TEMPLATE_" + std::string(name) + "__", std::move(value)});
    return *this;
}

TemplateValues& TemplateValues::raw(std::string_view name, std::string text) {
    m_fills.push_back({"__RAW_" + std::string(name) + "__", std::move(text)});
    return *this;
}

Result<std::string> template_json(const nlohmann::json& value) {
    // The strict handler reports invalid UTF-8 instead of writing it; the
    // writer's escapes are the ones the page scripts expect (lower-case
    // \u00xx, nothing escaped above 0x1f).
    try {
        // An indent of -1 writes everything on one line; ensure_ascii false leaves non-ASCII
        // characters unescaped.
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& failure) {
        return Error{failure.what()};
    }
}

std::string escape_for_single_quotes(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // For example, it's becomes it\'s, and the \n escape of the JSON becomes \\n, so the
        // script string gives JSON.parse the \n back.
        if (c == '\\' || c == '\'')
            escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

std::string json_parse_expression(std::string_view json) {
    return "JSON.parse('" + escape_for_single_quotes(json) + "')";
}

Result<std::string> render_template(std::string_view text, const TemplateValues& values) {
    std::string rendered(text);
    for (const auto& fill : values.fills()) {
        if (const auto* raw = std::get_if<std::string>(&fill.replacement)) {
            replace_all(rendered, fill.placeholder, *raw);
            continue;
        }
        auto json = template_json(std::get<nlohmann::json>(fill.replacement));
        // The first value that cannot be written stops the rendering, and the partly filled text
        // is discarded.
        if (!json)
            return Error{"the value of " + fill.placeholder +
                         " cannot be written as JSON: " + json.error().message};
        replace_all(rendered, fill.placeholder, json_parse_expression(*json));
    }
    return rendered;
}

} // namespace veyra
