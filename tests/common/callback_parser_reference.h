#pragma once

// The posted-message parse as it was before the one-pass scan: the JSON
// library's callback parser records the top-level member names while it
// builds the document. Kept only for tests, which hold the scan to its
// verdicts: the same failure text, and the same duplicate found.

#include "bridge/transport/json_text.h"
#include "bridge/transport/request.h"

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

namespace veyra::reference {

inline Result<nlohmann::json> parse_top_level(std::string_view text, std::string& duplicate) {
    using json = nlohmann::json;
    std::multiset<std::string> seen;
    json::parser_callback_t track = [&](int depth, json::parse_event_t event, json& parsed) {
        if (depth == 1 && event == json::parse_event_t::key) {
            const auto& key = parsed.get_ref<const std::string&>();
            if (seen.count(key) && duplicate.empty())
                duplicate = key;
            seen.insert(key);
        }
        return true;
    };
    if (text.size() > max_request_bytes)
        return Error{request_too_large_failure()};
    if (!json_nesting_within_limit(text))
        return Error{json_nesting_failure()};
    try {
        return json::parse(text, track);
    } catch (const json::exception& failure) {
        return Error{failure.what()};
    }
}

} // namespace veyra::reference

#include "bridge/transport/page_message.h"

namespace veyra::reference {

// Where a text ends in the first stage of parsing a posted message (parse,
// object, duplicate): a failure text, or "passes".
inline std::string first_stage_verdict(std::string_view text) {
    std::string duplicate;
    auto parsed = parse_top_level(text, duplicate);
    if (!parsed)
        return parsed.error().message;
    if (!parsed->is_object())
        return "invalid type: expected a message object";
    if (!duplicate.empty())
        return "duplicate field `" + duplicate + "`";
    return "passes";
}

} // namespace veyra::reference

namespace veyra {

// The same stage as today's `parse_page_message` ends in: its failure text
// when that is a first-stage failure, "passes" when it went on to the fields.
inline std::string first_stage_verdict(std::string_view text) {
    auto parsed = parse_page_message(text);
    if (parsed)
        return "passes";
    const std::string& failure = parsed.error().message;
    if (failure.starts_with("missing field `") || failure.starts_with("invalid type for field `"))
        return "passes";
    return failure;
}

} // namespace veyra
