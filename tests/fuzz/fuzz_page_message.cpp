// Feeds arbitrary texts to the message-handler parser and answers the
// parsed calls through the script responder's decisions.
#include "bridge/transport/callback_script.h"
#include "bridge/transport/page_message.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace veyra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = parse_page_message(text);
    if (auto* failure = std::get_if<std::string>(&parsed)) {
        console_error_script(*failure);
        return 0;
    }
    auto message = std::get<PageMessage>(parsed);
    bool blocked = message.custom_protocol_blocked;
    auto request = request_from_message(std::move(message), "https://lumo.quendal.de/");
    std::string payload = std::get<nlohmann::json>(request.body)
                              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    script_answer(Outcome::ok(JsonText{payload}), request.callback, request.error, !blocked);
    script_answer(Outcome::failure(request.cmd), request.callback, request.error, !blocked);
    return 0;
}
