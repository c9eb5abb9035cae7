/*
 * Delivers values from native code to a page callback. Each body either goes straight into the
 * evaluated script or, when too large, is queued for its document and fetched by the page through
 * a generated fetch script that carries the data identifier. A PageChannel holds its host and
 * callback, and send chooses between direct and queued delivery. A page-kind channel numbers its
 * messages and sends an end notice with the count from its destructor. ChannelDataQueue keeps
 * queued bodies per document under one mutex, hands each out once through take, and discards the
 * rest through drop.
 */
#include "bridge/transport/page_channel.h"

#include "bridge/core/script_templates.h"
#include "bridge/transport/callback_script.h"
#include "bridge/transport/scheme_request.h"
#include "shell/core/script_template.h"

namespace veyra {
namespace {

constexpr std::string_view channel_prefix = "__CHANNEL__:";

// Made for every message a channel sends, so split once; never destroyed,
// since a channel may end while the program exits.
const ScriptTemplate& channel_message_template =
    *new ScriptTemplate(one_line(script_templates::channel_message()), {"value", "index"});

const ScriptTemplate& channel_end_template =
    *new ScriptTemplate(one_line(script_templates::channel_end()), {"index"});

const ScriptTemplate& channel_bytes_template =
    *new ScriptTemplate(one_line(script_templates::channel_bytes()), {"byte_array"});

const ScriptTemplate& channel_fetch_template =
    *new ScriptTemplate(one_line(script_templates::channel_fetch()),
                        {"fetch_command", "id_header", "data_id", "callback_script"});

// The value expression for a body small enough to be written into a script.
std::optional<std::string> direct_expression(const AnswerBody& body) {
    // JSON text is placed into the script as is: 8191 bytes still go direct, while 8192 are
    // queued.
    if (auto* json = std::get_if<JsonText>(&body)) {
        if (json->text.size() <= channel_json_direct_limit)
            return json->text;
        return std::nullopt;
    }
    // Bytes are spelled out as a JSON array of numbers by the bytes template. Up to 1023 bytes go
    // direct; 1024 are queued.
    const auto& bytes = std::get<Bytes>(body);
    if (bytes.size() <= channel_raw_direct_limit)
        return channel_bytes_template.fill({bytes_as_json_array(bytes)});
    return std::nullopt;
}

// The size drop reports: the JSON text length, or the byte count.
std::size_t body_size(const AnswerBody& body) {
    if (auto* json = std::get_if<JsonText>(&body))
        return json->text.size();
    return std::get<Bytes>(body).size();
}

} // namespace

PageChannel::~PageChannel() {
    // Only a page channel announces its end. The count passed is every index handed out, including
    // an index whose body the host refused to queue.
    if (m_kind == Kind::page)
        m_host->evaluate(run_callback_script(
            m_callback, channel_end_template.fill({std::to_string(m_sent.load())})));
}

void PageChannel::send(AnswerBody body) {
    bool answer = m_kind == Kind::answer;
    // fetch_add gives each concurrent send its own index (0, 1, 2 and so on). An answer channel
    // neither numbers nor counts.
    std::string index = answer ? std::string() : std::to_string(m_sent.fetch_add(1));
    auto wrap = [&](const std::string& value) {
        return answer ? value : channel_message_template.fill({value, index});
    };
    if (auto expression = direct_expression(body)) {
        m_host->evaluate(run_callback_script(m_callback, wrap(*expression)));
        return;
    }
    // When the host refuses the body because the document ended, nothing is evaluated, but the
    // index stays used.
    if (auto data_id = m_host->queue(std::move(body)))
        m_host->evaluate(channel_fetch_script(m_callback, *data_id, wrap("response")));
}

// Comparing a substr means a text shorter than the prefix is simply unequal. "__CHANNEL__:+42"
// gives 42, while "__CHANNEL__:" or a number above 4294967295 gives "invalid channel ID".
Result<std::uint32_t> parse_channel_reference(std::string_view text) {
    if (text.substr(0, channel_prefix.size()) != channel_prefix)
        return Error{"invalid channel string"};
    auto id = parse_u32(text.substr(channel_prefix.size()));
    if (!id)
        return Error{"invalid channel ID"};
    return *id;
}

std::string channel_fetch_script(std::uint32_t callback, std::uint32_t data_id,
                                 std::string_view response_expression) {
    // The page fetch names the data identifier in the channel header, and the callback receives
    // the response wrapped by the given expression.
    return channel_fetch_template.fill({channel_fetch_command, channel_id_header,
                                        std::to_string(data_id),
                                        run_callback_script(callback, response_expression)});
}

std::optional<std::uint32_t> ChannelDataQueue::push(DocumentId document, AnswerBody body,
                                                    const std::function<bool()>& still_shown) {
    std::lock_guard guard(m_lock);
    // still_shown is asked under the same lock drop takes, so a body can never be stored after its
    // document's entry was dropped.
    if (!still_shown())
        return std::nullopt;
    Entry& entry = m_entries[document];
    std::uint32_t id = entry.next_id;
    // Identifiers still waiting are skipped, which matters once next_id wraps past 4294967295 to
    // 0. With next_id 5 and bodies 5 and 6 waiting, the body gets 7 and next_id becomes 8.
    while (entry.bodies.count(id))
        ++id;
    entry.bodies.emplace(id, std::move(body));
    entry.next_id = id + 1;
    return id;
}

// A body is erased as it is taken, so a second fetch of the same identifier finds nothing. The
// document's entry stays, even when empty, until drop.
std::optional<AnswerBody> ChannelDataQueue::take(DocumentId document, std::uint32_t id) {
    std::lock_guard guard(m_lock);
    auto entry = m_entries.find(document);
    if (entry == m_entries.end())
        return std::nullopt;
    auto body = entry->second.bodies.find(id);
    if (body == entry->second.bodies.end())
        return std::nullopt;
    AnswerBody taken = std::move(body->second);
    entry->second.bodies.erase(body);
    return taken;
}

std::size_t ChannelDataQueue::drop(DocumentId document) {
    Entry dropped;
    {
        std::lock_guard guard(m_lock);
        auto entry = m_entries.find(document);
        if (entry == m_entries.end())
            return 0;
        // Moving the entry out lets its bodies be freed when `dropped` leaves scope, after the
        // lock has been released.
        dropped = std::move(entry->second);
        m_entries.erase(entry);
    }
    // Freed outside the lock: fetches of other documents need not wait.
    std::size_t bytes = 0;
    for (const auto& [id, body] : dropped.bodies)
        bytes += body_size(body);
    return bytes;
}

} // namespace veyra
