#pragma once

#include "bridge/transport/request.h"
#include "bridge/transport/top_level_members.h"
#include "shell/core/result.h"

#include <functional>
#include <optional>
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
// top-level duplicate, and the raw text of each member a message has.
TopLevelMembers scan_page_message(std::string_view text);

// The invocation key of a scanned text that is an object and gives the key
// once, as a string without escapes: with it, a message can be dropped for a
// wrong key before it is parsed.
std::optional<std::string_view> plain_invoke_key(const TopLevelMembers& members);

// Parses a posted text strictly: a JSON object whose members "cmd",
// "callback", "error", "payload" and "__VEYRA_INVOKE_KEY__" must be present
// once each with the right type; "options" is optional. Other members are
// ignored. On failure, the message to report. `members` is the text's scan.
Result<PageMessage> parse_page_message(std::string_view text, const TopLevelMembers& members);
Result<PageMessage> parse_page_message(std::string_view text);

// Checks a posted text as strictly as `parse_page_message`, with the same
// failure texts, but builds no document: the message comes back with a null
// payload and without its option headers. Its memory does not grow with the
// payload. `members` is the text's scan.
Result<PageMessage> read_message_head(std::string_view text, const TopLevelMembers& members);

// A posted message as a request, with the flag the script responder needs.
struct PostedRequest {
    Request request;
    bool custom_protocol_blocked = false;
};

// What a posted text from the page at `page_url` comes to before any command
// runs: nothing when its plain key is one `key_accepted` refuses (which
// reports it); the failure text for the page's console; or the request.
// Its payload's document is built only when `reaches_command` says that a
// command will read it; otherwise its body is null, as a refused request's is
// on the scheme.
using KeyAccepted = std::function<bool(std::string_view key)>;
std::optional<Result<PostedRequest>>
read_page_message(std::string_view text, std::string page_url, const KeyAccepted& key_accepted,
                  const std::function<bool(const Request& request)>& reaches_command);

// The request built from a posted message and the URL of the sending page.
Request request_from_message(PageMessage message, std::string page_url);

// The script that reports a parse failure in the page console.
std::string console_error_script(std::string_view message);

} // namespace veyra
