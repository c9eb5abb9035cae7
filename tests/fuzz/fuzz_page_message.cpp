// Feeds arbitrary texts to the message-handler parser and answers the
// parsed calls through the script responder's decisions. The one-pass scan
// is held to the callback parser it replaced: the same failure text and the
// same duplicate, and the key it takes is the key the parse reads.
#include "bridge/transport/callback_script.h"
#include "bridge/transport/page_message.h"
#include "tests/common/callback_parser_reference.h"

#include <cstdlib>

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace veyra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (first_stage_verdict(text) != reference::first_stage_verdict(text))
        std::abort();
    auto parsed = parse_page_message(text);
    if (!parsed) {
        console_error_script(parsed.error().message);
        return 0;
    }
    auto message = *parsed;
    if (auto key = scan_page_message(text).sought_text; key && *key != message.invocation_key)
        std::abort();
    bool blocked = message.custom_protocol_blocked;
    auto request = request_from_message(std::move(message), "https://lumo.quendal.de/");
    std::string payload = std::get<nlohmann::json>(request.body)
                              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    script_answer(Outcome::ok(JsonText{payload}), request.callback, request.error, !blocked);
    script_answer(Outcome::failure(request.cmd), request.callback, request.error, !blocked);
    return 0;
}
