/*
 * Turns a request's outcome into what the script responder does: a script that calls the page's
 * runCallback, or a body for the answer channel. JSON text is validated before it becomes script
 * source. Long object or array text is handed to JSON.parse through a single-quoted literal. Bytes
 * become an array of numbers when the channel may not be used.
 */
#include "bridge/transport/callback_script.h"

#include "bridge/core/script_templates.h"
#include "bridge/transport/json_check.h"
#include "bridge/transport/json_text.h"
#include "shell/core/script_literals.h"
#include "shell/core/script_template.h"

namespace veyra {
namespace {

// Beyond this, an escaped text could not be a JavaScript string any more.
constexpr std::size_t max_escaped_length = 1073741821;

bool is_object_or_array(std::string_view text) {
    return !text.empty() && (text.front() == '{' || text.front() == '[');
}

// Made for every answer, so split once; never destroyed, so an answer made
// while the program exits still finds them.
const ScriptTemplate& run_callback_template =
    *new ScriptTemplate(one_line(script_templates::callback_run()), {"callback", "value"});

const ScriptTemplate& json_parse_template =
    *new ScriptTemplate(one_line(script_templates::callback_json_parse()), {"escaped_json"});

} // namespace

std::string run_callback_script(std::uint32_t id, std::string_view expression) {
    return run_callback_template.fill({std::to_string(id), expression});
}

// For example, a 20000-byte text starting with '{' is escaped and wrapped. A string or number of
// the same length stays script source. So does a text of 10240 bytes or less, or one whose escaped
// form exceeds max_escaped_length.
std::string json_answer_expression(std::string_view json_text) {
    if (json_text.size() <= json_parse_threshold || !is_object_or_array(json_text))
        return std::string(json_text);
    std::string escaped = escape_for_single_quotes(json_text);
    if (escaped.size() > max_escaped_length)
        return std::string(json_text);
    return json_parse_template.fill({escaped});
}

std::string bytes_as_json_array(const Bytes& bytes) {
    std::string array;
    // Each byte takes at most three digits and a comma, plus two brackets; bytes {1,255} give
    // "[1,255]".
    array.reserve(bytes.size() * 4 + 2);
    array += '[';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            array += ',';
        array += std::to_string(bytes[i]);
    }
    array += ']';
    return array;
}

std::string callback_script_for_json(std::uint32_t callback, std::uint32_t error,
                                     std::string_view json_text) {
    // The dump turns the message into a quoted JavaScript string for the error callback.
    if (auto failure = json_failure(json_text))
        return run_callback_script(error, nlohmann::json("JSON error: " + *failure).dump());
    return run_callback_script(callback, json_answer_expression(json_text));
}

ScriptAnswer script_answer(Outcome outcome, std::uint32_t callback, std::uint32_t error,
                           bool channel_allowed) {
    // A failure goes to the error callback in both roles. Its value is dumped with invalid UTF-8
    // replaced, so the dump itself cannot throw.
    if (!outcome.success)
        return {
            callback_script_for_json(error, error,
                                     outcome.failure_value.dump(
                                         -1, ' ', false, nlohmann::json::error_handler_t::replace)),
            std::nullopt};
    if (auto* json = std::get_if<JsonText>(&outcome.body)) {
        // JSON scalars always become script. Only objects, arrays and bytes may use the channel.
        if (channel_allowed && is_object_or_array(json->text))
            return {std::nullopt, std::move(outcome.body)};
        return {callback_script_for_json(callback, error, json->text), std::nullopt};
    }
    if (channel_allowed)
        return {std::nullopt, std::move(outcome.body)};
    return {callback_script_for_json(callback, error,
                                     bytes_as_json_array(std::get<Bytes>(outcome.body))),
            std::nullopt};
}

} // namespace veyra
