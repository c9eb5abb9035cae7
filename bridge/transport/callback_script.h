#pragma once

#include "bridge/transport/request.h"

#include <optional>
#include <string>
#include <string_view>

namespace veyra {

// JSON answers longer than this that are objects or arrays reach the page
// through JSON.parse instead of being parsed as script source.
inline constexpr std::size_t json_parse_threshold = 10240;

// "window.__VEYRA_INTERNALS__.runCallback(" + id + ", " + expression + ")"
std::string run_callback_script(std::uint32_t id, std::string_view expression);

// The expression for a JSON text: the text itself, or for a long object or
// array `JSON.parse('...')` of it with backslashes and single quotes escaped.
std::string json_answer_expression(std::string_view json_text);

// Bytes as a JSON array of numbers: "[1,2,3]".
std::string bytes_as_json_array(const Bytes& bytes);

// The callback script for a JSON text, validated first: an invalid text
// becomes a "JSON error: " failure for the error callback.
std::string callback_script_for_json(std::uint32_t callback, std::uint32_t error,
                                     std::string_view json_text);

// What the script responder does with an outcome: evaluate a script, or send
// a body through the answer channel bound to the success callback.
struct ScriptAnswer {
    std::optional<std::string> script;
    std::optional<AnswerBody> channel_body;
};
ScriptAnswer script_answer(Outcome outcome, std::uint32_t callback, std::uint32_t error,
                           bool channel_allowed);

} // namespace veyra
