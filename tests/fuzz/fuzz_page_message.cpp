// Feeds arbitrary texts to the message-handler parser and answers the
// parsed calls through the script responder's decisions. The one-pass scan
// is held to the callback parser it replaced: the same failure text and the
// same duplicate, and the key it takes is the key the parse reads. Reading a
// message without the document of its payload is held to parsing it whole:
// the same drop, the same failure text, the same refusal.
#include "bridge/transport/callback_script.h"
#include "bridge/transport/json_check.h"
#include "bridge/transport/json_failure_text.h"
#include "bridge/transport/page_message.h"
#include "tests/common/callback_parser_reference.h"
#include "tests/common/posted_message_reference.h"

#include <cstdlib>

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace veyra;

namespace {

constexpr std::string_view right_key = "k";

bool granted(const std::string& cmd) {
    return cmd.starts_with("granted");
}

std::string outcome_without_document(std::string_view text) {
    auto read = read_page_message(
        text, "https://lumo.quendal.de/", [](std::string_view key) { return key == right_key; },
        [](const Request& request) {
            if (!std::get<nlohmann::json>(request.body).is_null())
                std::abort(); // a document built before it was needed
            return request.invocation_key == right_key && granted(request.cmd);
        });
    if (!read)
        return "dropped";
    if (!*read)
        return read->error().message;
    const Request& request = (*read)->request;
    if (request.invocation_key != right_key)
        return "dropped";
    std::string payload = reference::payload_text(std::get<nlohmann::json>(request.body));
    return reference::outcome_text(request.cmd, request.callback, request.error,
                                   (*read)->custom_protocol_blocked,
                                   granted(request.cmd) ? &payload : nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (first_stage_verdict(text) != reference::first_stage_verdict(text))
        std::abort();
    // The one-pass check says what the library says when it builds the text.
    std::string ignored;
    auto library = reference::parse_top_level(text, ignored);
    auto library_failure = library ? std::nullopt : std::optional(library.error().message);
    if (json_failure(text) != library_failure)
        std::abort();
    if (json_nesting_within_limit(text) && library_failure_text(text) != library_failure)
        std::abort();
    if (outcome_without_document(text) !=
        reference::posted_message_outcome(text, right_key, granted))
        std::abort();
    auto parsed = parse_page_message(text);
    if (!parsed) {
        console_error_script(parsed.error().message);
        return 0;
    }
    auto message = *parsed;
    if (auto key = plain_invoke_key(scan_page_message(text)); key && *key != message.invocation_key)
        std::abort();
    bool blocked = message.custom_protocol_blocked;
    auto request = request_from_message(std::move(message), "https://lumo.quendal.de/");
    std::string payload = std::get<nlohmann::json>(request.body)
                              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    script_answer(Outcome::ok(JsonText{payload}), request.callback, request.error, !blocked);
    script_answer(Outcome::failure(request.cmd), request.callback, request.error, !blocked);
    return 0;
}
