#include "bridge/channels/channel_family.h"

#include "bridge/transport/scheme_request.h"
#include "shell/core/call.h"
#include "shell/core/text_decoding.h"

namespace veyra {

Handled ChannelFamily::handle(Invocation& invocation) {
    if (invocation.command_name != "fetch")
        return Handled::no;
    const std::string* header = find_header(invocation.request.headers, channel_id_header);
    std::optional<std::uint32_t> id;
    if (header && is_visible_ascii(*header))
        id = parse_u32(*header);
    if (!id) {
        invocation.responder.reject("missing channel id header");
        return Handled::yes;
    }
    auto body = m_queue->take(invocation.webview_label, *id);
    if (!body) {
        invocation.responder.reject("data not found");
        return Handled::yes;
    }
    invocation.responder.respond(Outcome::ok(std::move(*body)));
    return Handled::yes;
}

} // namespace veyra
