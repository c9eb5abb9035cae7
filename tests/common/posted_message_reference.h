#pragma once

// What became of a posted text before its payload was read without a
// document: the early drop of a plain wrong key, then the whole text parsed
// into a document (the callback parser's first stage, then the fields), the
// key compared, and the command decided. Kept only for tests, which hold the
// reading without a document to the same outcomes and texts.

#include "bridge/transport/page_message.h"
#include "tests/common/callback_parser_reference.h"

#include <functional>
#include <string>
#include <string_view>

namespace veyra::reference {

// An outcome as a text: "dropped", the console's failure text, "refused"
// with the fields a refusal answers with, or "reaches" with the payload too.
inline std::string outcome_text(const std::string& cmd, std::uint32_t callback, std::uint32_t error,
                                bool blocked, const std::string* payload) {
    return std::string(payload ? "reaches " : "refused ") + cmd + " " + std::to_string(callback) +
           " " + std::to_string(error) + (blocked ? " blocked" : "") +
           (payload ? " " + *payload : "");
}

inline std::string payload_text(const nlohmann::json& payload) {
    return payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

inline std::string posted_message_outcome(std::string_view text, std::string_view key,
                                          const std::function<bool(const std::string&)>& reaches) {
    if (auto presented = plain_invoke_key(scan_page_message(text)); presented && *presented != key)
        return "dropped";
    if (std::string stage = first_stage_verdict(text); stage != "passes")
        return stage;
    auto parsed = parse_page_message(text);
    if (!parsed)
        return parsed.error().message;
    if (parsed->invocation_key != key)
        return "dropped";
    std::string payload = payload_text(parsed->payload);
    return outcome_text(parsed->cmd, parsed->callback, parsed->error,
                        parsed->custom_protocol_blocked, reaches(parsed->cmd) ? &payload : nullptr);
}

} // namespace veyra::reference
