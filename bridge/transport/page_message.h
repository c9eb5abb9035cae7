#pragma once

#include "bridge/transport/request.h"
#include "bridge/transport/top_level_members.h"
#include "shell/core/result.h"

#include <string>
#include <string_view>

namespace veyra {

// A call posted to the message handler "ipc".
struct PageMessage {
    std::string cmd;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    nlohmann::json payload;
    HeaderList headers;                   // options.headers
    bool custom_protocol_blocked = false; // options.customProtocolIpcBlocked
    std::string invocation_key;
};

// One linear pass over a posted text, before anything is built from it: its
// top-level duplicate, and its invocation key when the text is an object
// that gives the key once, as a string without escapes. With a key, a
// message can be dropped for a wrong one before it is parsed.
TopLevelMembers scan_page_message(std::string_view text);

// Parses a posted text strictly: a JSON object whose members "cmd",
// "callback", "error", "payload" and "__VEYRA_INVOKE_KEY__" must be present
// once each with the right type; "options" is optional. Other members are
// ignored. On failure, the message to report. `members` is the text's scan.
Result<PageMessage> parse_page_message(std::string_view text, const TopLevelMembers& members);
Result<PageMessage> parse_page_message(std::string_view text);

// The request built from a posted message and the URL of the sending page.
Request request_from_message(PageMessage message, std::string page_url);

// The script that reports a parse failure in the page console.
std::string console_error_script(std::string_view message);

} // namespace veyra
