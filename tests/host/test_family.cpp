/*
 * Carries out the test command family: each command builds its answer from the request body or
 * from small named arguments and sends it back by a different route. The routes are a direct
 * Answer, a responder completed on a detached thread, a responder parked in a mutex-guarded list
 * until release runs, a failure, or messages pushed over a page channel. The constructor puts
 * every command into one CommandTable. The argument readers fall back to 0 or an empty text
 * instead of failing. stream is the only command that needs the ChannelHostFactory given at
 * construction, to reach the calling document's channel host.
 */
#include "tests/host/test_family.h"

#include <thread>

namespace quendal_test {
namespace {

using namespace veyra;

// A JSON body comes back as the compact dump of the parsed value, not the page's original text;
// any other body is read as a ByteBuffer and copied into a byte vector.
AnswerBody echo_body(const RequestBody& body) {
    if (auto* json = std::get_if<nlohmann::json>(&body))
        return JsonText{json->dump()};
    return std::get<ByteBuffer>(body).to_vector();
}

// A size the page may leave out: 0 unless it is an unsigned number.
Argument<std::size_t> size_argument(std::string_view name) {
    // Missing, negative, fractional and non-numeric values all become 0. For json, 0 gives the
    // 8-byte {"a":""}; for raw it gives no bytes.
    return {name, [](const CommandArguments& arguments, std::string_view member) {
                const nlohmann::json* value = arguments.find(member);
                return Result<std::size_t>(
                    value && value->is_number_unsigned() ? value->get<std::size_t>() : 0);
            }};
}

// A text the page may leave out: empty unless it is a string.
Argument<std::string> text_argument(std::string_view name) {
    // Any non-string value, such as a number or null, yields an empty text, which stream then
    // hands to parse_channel_reference.
    return {name, [](const CommandArguments& arguments, std::string_view member) {
                const nlohmann::json* value = arguments.find(member);
                return Result<std::string>(value && value->is_string() ? value->get<std::string>()
                                                                       : std::string());
            }};
}

// A flag that is false when absent; a value of another type throws, which
// the command's answer reports.
Argument<bool> flag_argument(std::string_view name) {
    return {name, [](const CommandArguments& arguments, std::string_view member) {
                const nlohmann::json* value = arguments.find(member);
                return Result<bool>(value ? value->get<bool>() : false);
            }};
}

// Byte i is i & 0xFF, so a page can check every byte of a raw answer by position alone: 258 bytes
// run 0 to 255, then 0 and 1.
Bytes counting_bytes(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i & 0xFF);
    return bytes;
}

} // namespace

// The single member is padded with x characters. Size 12 gives {"a":"xxxx"}, 12 bytes; every size
// from 0 to 8 gives the same 8-byte object.
std::string json_object_of_size(std::size_t size) {
    // {"a":""} is 8 bytes of framing.
    return "{\"a\":\"" + std::string(size > 8 ? size - 8 : 0, 'x') + "\"}";
}

// Each name gets the plugin:test| prefix, the form the authorization layer splits into family and
// command. The test host grants exactly these texts, so a command added to the table but not
// listed here gets no grant from it.
std::vector<std::string> test_command_texts() {
    std::vector<std::string> texts;
    for (const char* command :
         {"echo", "echo_async", "json", "raw", "stream", "fail", "size", "hold", "release"})
        texts.push_back(std::string("plugin:test|") + command);
    return texts;
}

TestFamily::TestFamily(ChannelHostFactory channel_hosts)
    : m_channel_hosts(std::move(channel_hosts)) {
    m_commands = CommandTable({
        command("echo", RunsOn::any_thread,
                [](CommandCall& call) { return Answer(echo_body(call.request().body)); }),
        command("echo_async", RunsOn::any_thread,
                [](CommandCall& call) {
                    // Only the responder and the already echoed body are moved into the thread,
                    // not the call, so the detached thread does not depend on the call outliving
                    // this handler.
                    std::thread([responder = call.take_responder(),
                                 body = echo_body(call.request().body)]() mutable {
                        responder.respond(Outcome::ok(std::move(body)));
                    }).detach();
                    return AnswerLater{};
                }),
        command(
            "json", RunsOn::any_thread,
            [](CommandCall&, std::size_t size) {
                return Answer(JsonText{json_object_of_size(size)});
            },
            size_argument("size")),
        command(
            "raw", RunsOn::any_thread,
            [](CommandCall&, std::size_t size) { return Answer(counting_bytes(size)); },
            size_argument("size")),
        command(
            "stream", RunsOn::any_thread,
            [this](CommandCall& call, const std::string& channel, const nlohmann::json& sizes,
                   bool raw) { return stream(call, channel, sizes, raw); },
            text_argument("channel"), any_argument("sizes"), flag_argument("raw")),
        command("size", RunsOn::any_thread,
                [](CommandCall& call) {
                    // A raw body counts its bytes; a JSON body counts its compact dump, so {"a":
                    // 1} sent with spaces counts as 7, the length of {"a":1}.
                    const auto& body = call.request().body;
                    auto* bytes = std::get_if<ByteBuffer>(&body);
                    return nlohmann::json(bytes ? bytes->size()
                                                : std::get<nlohmann::json>(body).dump().size());
                }),
        command("hold", RunsOn::any_thread,
                [this](CommandCall& call) {
                    // The lock is needed because release may run on another thread at the same
                    // time.
                    std::lock_guard guard(m_held_lock);
                    m_held.emplace_back(call.take_responder(), echo_body(call.request().body));
                    return AnswerLater{};
                }),
        command("release", RunsOn::any_thread,
                [this](CommandCall&) {
                    std::vector<std::pair<Responder, AnswerBody>> held;
                    {
                        std::lock_guard guard(m_held_lock);
                        // Swapping empties m_held while the lock is held only briefly. Responses
                        // then go out without the lock, and calls held after the swap wait for the
                        // next release.
                        held.swap(m_held);
                    }
                    for (auto& [responder, body] : held)
                        responder.respond(Outcome::ok(std::move(body)));
                    // Every held responder has been answered by this point, so the page gets the
                    // count after the held answers.
                    return nlohmann::json(held.size());
                }),
        command("fail", RunsOn::any_thread,
                [](CommandCall& call) {
                    auto* json = std::get_if<nlohmann::json>(&call.request().body);
                    // A JSON payload becomes the failure value unchanged; a byte payload is not
                    // echoed and fails with the fixed text raw failure.
                    return Answer::failure(json ? *json : nlohmann::json("raw failure"));
                }),
    });
}

Result<Answer> TestFamily::stream(CommandCall& call, const std::string& channel_reference,
                                  const nlohmann::json& sizes, bool raw) {
    // The reference is parsed before any host lookup, so a malformed reference fails without
    // touching the web view.
    VEYRA_ASSIGN_OR_RETURN(id, parse_channel_reference(channel_reference));
    // sender() and sender_document() match the factory's label and document parameters; a null
    // host means the document has gone.
    auto host = m_channel_hosts(call.sender(), call.sender_document());
    if (!host)
        return Error{"the web view is gone"};
    {
        // The channel lives only in this block, and destroying it sends the end notice. That way
        // the end notice leaves before the command's empty answer.
        PageChannel channel(std::move(host), id, PageChannel::Kind::page);
        // A sizes value that is not an array sends no messages, only the end notice.
        if (sizes.is_array())
            for (const auto& size : sizes) {
                // Each entry that is not an unsigned number counts as 0: an empty byte message
                // when raw, the 8-byte object otherwise.
                std::size_t n = size.is_number_unsigned() ? size.get<std::size_t>() : 0;
                if (raw)
                    channel.send(counting_bytes(n));
                else
                    channel.send(JsonText{json_object_of_size(n)});
            }
    } // the end notice goes out here
    return Answer(nlohmann::json());
}

} // namespace quendal_test
