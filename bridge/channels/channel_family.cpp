/*
 * Builds the channel family's command table, whose one command "fetch" reads a channel id from a
 * request header and answers with the data the shared queue gives for the calling document and
 * that id, or with an error when either is missing.
 */
#include "bridge/channels/channel_family.h"

#include "bridge/transport/request.h"
#include "bridge/transport/scheme_request.h"
#include "shell/core/call.h"
#include "shell/core/text_decoding.h"

namespace veyra {
namespace {

// The channel the page names in a header, not in an argument: the fetch
// carries no body of its own.
std::optional<std::uint32_t> requested_channel(const Request& request) {
    // A header that is absent, or that holds characters outside visible ASCII, gives no id, so the
    // command answers "missing channel id header" before any number parsing.
    const std::string* header = find_header(request.headers, channel_id_header);
    if (!header || !is_visible_ascii(*header))
        return std::nullopt;
    return parse_u32(*header);
}

} // namespace

ChannelFamily::ChannelFamily(std::shared_ptr<ChannelDataQueue> queue) : m_queue(std::move(queue)) {
    // The lambda holds this reference; m_queue, declared before m_commands, keeps the queue alive
    // while the table exists.
    ChannelDataQueue& queued = *m_queue;
    m_commands = CommandTable({
        command("fetch", RunsOn::any_thread,
                [&queued](CommandCall& call) -> Result<Answer> {
                    auto id = requested_channel(call.request());
                    if (!id)
                        return Error{"missing channel id header"};
                    // The lookup is keyed on the sending document as well as the id.
                    auto body = queued.take(call.sender_document(), *id);
                    if (!body)
                        return Error{"data not found"};
                    return Answer(std::move(*body));
                }),
    });
}

} // namespace veyra
