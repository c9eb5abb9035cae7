/*
 * Turns a text posted by a page into a PageMessage or a Request, at two depths. One scan of the
 * top-level members is shared, and plain_invoke_key lets a message with a refused key be dropped
 * before anything else is read. read_message_head checks the text without building a JSON
 * document, working from raw member texts through MessageHead. parse_page_message builds the
 * nlohmann document and reads members from it, applying the same checks in the same order with the
 * same failure texts. read_page_message chains them, building the payload's document only for a
 * request that reaches a command.
 */
#include "bridge/transport/page_message.h"

#include "bridge/core/script_templates.h"
#include "bridge/transport/json_check.h"
#include "bridge/transport/json_text.h"
#include "bridge/transport/scheme_request.h"
#include "bridge/transport/top_level_members.h"
#include "shell/core/script_template.h"

namespace veyra {
namespace {

using json = nlohmann::json;

// Split once, and never destroyed: a failure may still be reported while
// the program exits.
const ScriptTemplate& console_error_template =
    *new ScriptTemplate(one_line(script_templates::console_error()), {"message"});

// The text the bridge gives the invocation key under.
constexpr std::string_view invoke_key_member = "__VEYRA_INVOKE_KEY__";

// The members a scan looks for, and where it puts each of them.
constexpr std::string_view message_members[] = {invoke_key_member, "cmd",     "callback",
                                                "error",           "payload", "options"};
// These are indices into message_members and into the scan's values, so their order must match
// that array.
enum MessageMember : std::size_t { key_at, cmd_at, callback_at, error_at, payload_at, options_at };

std::string type_error(std::string_view field, std::string_view expected) {
    return "invalid type for field `" + std::string(field) + "`: expected " + std::string(expected);
}

// nlohmann keeps an unsigned integer literal as unsigned. Negative numbers and floats therefore
// fail here, as do values above 4294967295, all with the u32 type error.
Result<std::uint32_t> unsigned_field(const json& object, const char* name) {
    auto member = object.find(name);
    if (member == object.end())
        return Error{"missing field `" + std::string(name) + "`"};
    if (!member->is_number_unsigned() || member->get<std::uint64_t>() > 0xFFFFFFFFull)
        return Error{type_error(name, "u32")};
    return static_cast<std::uint32_t>(member->get<std::uint64_t>());
}

// A required text member.
Result<std::string> text_field(const json& object, const char* name) {
    auto member = object.find(name);
    if (member == object.end())
        return Error{"missing field `" + std::string(name) + "`"};
    if (!member->is_string())
        return Error{type_error(name, "a string")};
    return member->get<std::string>();
}

// Missing or null options mean none. Headers are checked before the flag, so a message bad in both
// reports the headers. Headers are appended in the order items() yields them.
Status read_options(const json& object, PageMessage& message) {
    auto options = object.find("options");
    if (options == object.end() || options->is_null())
        return {};
    if (!options->is_object())
        return Error{type_error("options", "an object")};
    if (auto headers = options->find("headers"); headers != options->end() && !headers->is_null()) {
        if (!headers->is_object())
            return Error{type_error("headers", "a map of strings")};
        for (const auto& [name, value] : headers->items()) {
            if (!value.is_string())
                return Error{type_error("headers", "a map of strings")};
            message.headers.emplace_back(name, value.get<std::string>());
        }
    }
    if (auto blocked = options->find("customProtocolIpcBlocked");
        blocked != options->end() && !blocked->is_null()) {
        if (!blocked->is_boolean())
            return Error{type_error("customProtocolIpcBlocked", "a boolean")};
        message.custom_protocol_blocked = blocked->get<bool>();
    }
    return {};
}

} // namespace

TopLevelMembers scan_page_message(std::string_view text) {
    // An oversized text gets an empty scan with no values, so plain_invoke_key finds no key and
    // both parsers fail on the size check first.
    if (text.size() > max_request_bytes)
        return {};
    return scan_top_level_members(text, message_members);
}

std::optional<std::string_view> plain_invoke_key(const TopLevelMembers& members) {
    // An incomplete scan, or a key that is absent or duplicated, yields nothing here, which leaves
    // the key to the full read.
    if (!members.complete || members.values.size() <= key_at || members.values[key_at].count != 1)
        return std::nullopt;
    return plain_string_content(members.values[key_at].text);
}

Result<PageMessage> parse_page_message(std::string_view text) {
    return parse_page_message(text, scan_page_message(text));
}

Result<PageMessage> parse_page_message(std::string_view text, const TopLevelMembers& members) {
    // The size is checked before anything else, so an oversized text is never parsed.
    if (text.size() > max_request_bytes)
        return Error{request_too_large_failure()};
    // A text that is no object is refused whatever it holds; when it is valid
    // JSON, that is known without building its document.
    if (!members.object && !json_failure(text))
        return Error{"invalid type: expected a message object"};
    // Invalid JSON fails here. A non-object reaches this line only when its text is invalid.
    VEYRA_ASSIGN_OR_RETURN(object, parse_json(text));
    if (!object.is_object())
        return Error{"invalid type: expected a message object"};
    // The text parsed, so the scan read every member exactly.
    if (members.first_duplicate)
        return Error{"duplicate field `" + *members.first_duplicate + "`"};

    PageMessage message;
    // Fields are read in a fixed order (cmd, callback, error, payload, options, key), and the
    // first failing one is reported; MessageHead repeats this order.
    VEYRA_ASSIGN_OR_RETURN(cmd, text_field(object, "cmd"));
    message.cmd = std::move(cmd);
    VEYRA_ASSIGN_OR_RETURN(callback, unsigned_field(object, "callback"));
    message.callback = callback;
    VEYRA_ASSIGN_OR_RETURN(error_callback, unsigned_field(object, "error"));
    message.error = error_callback;
    auto payload = object.find("payload");
    if (payload == object.end())
        return Error{"missing field `payload`"};
    // Any JSON value, including null, is accepted as the payload and moved out of the parsed
    // object.
    message.payload = std::move(*payload);
    VEYRA_RETURN_IF_ERROR(read_options(object, message));
    // data() serves as a C string here because the view covers a whole string literal.
    VEYRA_ASSIGN_OR_RETURN(key, text_field(object, invoke_key_member.data()));
    message.invocation_key = std::move(key);
    return message;
}

namespace {

// The checks of `parse_page_message` on the raw text of members, in the same
// order and with the same texts, for a text that parses.
class MessageHead {
public:
    explicit MessageHead(const TopLevelMembers& members) : m_members(members) {}

    // A member counts as text only when its raw value starts with a quote and unescapes. A number
    // or object gets the string type error, as the library read would give.
    Result<std::string> text(MessageMember at) const {
        VEYRA_ASSIGN_OR_RETURN(value, present(at));
        auto unescaped = value.starts_with('"') ? unescaped_string(value) : std::nullopt;
        if (!unescaped)
            return Error{type_error(message_members[at], "a string")};
        return std::move(*unescaped);
    }

    // The library keeps a number as unsigned when it is an integer without
    // a sign that fits in 64 bits; only those up to 32 bits pass.
    Result<std::uint32_t> unsigned_32(MessageMember at) const {
        // A leading digit is required, so "+5" and "-1" fail even though parse_u32 accepts '+'.
        // "1.0" fails inside parse_u32, matching the library's float, and "4294967296" fails on
        // overflow.
        VEYRA_ASSIGN_OR_RETURN(value, present(at));
        auto number = !value.empty() && value.front() >= '0' && value.front() <= '9'
                          ? parse_u32(value)
                          : std::nullopt;
        if (!number)
            return Error{type_error(message_members[at], "u32")};
        return *number;
    }

    // A count of 0 means the member is missing; duplicates were already refused before any head
    // field is read.
    Result<std::string_view> present(MessageMember at) const {
        const MemberValue& member = m_members.values[at];
        if (member.count == 0)
            return Error{"missing field `" + std::string(message_members[at]) + "`"};
        return member.text;
    }

    // The flag of the options; their headers are checked, not kept.
    Result<bool> custom_protocol_blocked() const {
        const MemberValue& options = m_members.values[options_at];
        // Absent or null options give false, as in read_options.
        if (options.count == 0 || options.text == "null")
            return false;
        if (!options.text.starts_with('{'))
            return Error{type_error("options", "an object")};
        constexpr std::string_view option_names[] = {"headers", "customProtocolIpcBlocked"};
        // The options object's own members are scanned, and headers are checked first so their
        // failure wins, as in read_options.
        TopLevelMembers found = scan_top_level_members(options.text, option_names);
        const MemberValue& headers = found.values[0];
        if (headers.count > 0 && headers.text != "null" &&
            (!headers.text.starts_with('{') || !last_values_are_strings(headers.text)))
            return Error{type_error("headers", "a map of strings")};
        const MemberValue& blocked = found.values[1];
        // An absent or null flag gives false. The text is known to be valid JSON, so any other
        // value that is not true or false is a non-boolean.
        if (blocked.count == 0 || blocked.text == "null")
            return false;
        if (blocked.text != "true" && blocked.text != "false")
            return Error{type_error("customProtocolIpcBlocked", "a boolean")};
        return blocked.text == "true";
    }

private:
    // Held by reference, so the scan must outlive the head.
    const TopLevelMembers& m_members;
};

} // namespace

Result<PageMessage> read_message_head(std::string_view text, const TopLevelMembers& members) {
    // Size comes first, then JSON validity, so the member texts read below come from valid JSON.
    // Only after that are object-ness and duplicates checked.
    if (text.size() > max_request_bytes)
        return Error{request_too_large_failure()};
    if (auto failure = json_failure(text))
        return Error{std::move(*failure)};
    if (!members.object)
        return Error{"invalid type: expected a message object"};
    if (members.first_duplicate)
        return Error{"duplicate field `" + *members.first_duplicate + "`"};

    MessageHead head(members);
    PageMessage message;
    VEYRA_ASSIGN_OR_RETURN(cmd, head.text(cmd_at));
    message.cmd = std::move(cmd);
    VEYRA_ASSIGN_OR_RETURN(callback, head.unsigned_32(callback_at));
    message.callback = callback;
    VEYRA_ASSIGN_OR_RETURN(error_callback, head.unsigned_32(error_at));
    message.error = error_callback;
    // The payload is only required to exist. Its value stays unread, and the message's payload
    // stays null.
    VEYRA_RETURN_IF_ERROR(head.present(payload_at));
    VEYRA_ASSIGN_OR_RETURN(blocked, head.custom_protocol_blocked());
    message.custom_protocol_blocked = blocked;
    VEYRA_ASSIGN_OR_RETURN(key, head.text(key_at));
    message.invocation_key = std::move(key);
    return message;
}

std::optional<Result<PostedRequest>>
read_page_message(std::string_view text, std::string page_url, const KeyAccepted& key_accepted,
                  const std::function<bool(const Request& request)>& reaches_command) {
    TopLevelMembers members = scan_page_message(text);
    // An escaped, duplicated or missing key skips this early drop and travels in the request
    // instead.
    if (auto key = plain_invoke_key(members); key && !key_accepted(*key))
        return std::nullopt;
    auto posted = [&page_url](PageMessage message) {
        bool blocked = message.custom_protocol_blocked;
        return PostedRequest{request_from_message(std::move(message), page_url), blocked};
    };
    // The head is checked in full first, so a malformed message fails before reaches_command sees
    // anything.
    auto head = read_message_head(text, members);
    if (!head)
        return Error{head.error()};
    // The head's payload is null, so a request that reaches no command keeps a null body and no
    // option headers.
    PostedRequest refused = posted(std::move(*head));
    if (!reaches_command(refused.request))
        return refused;
    // Only here is the JSON document built, reusing the same scan.
    VEYRA_ASSIGN_OR_RETURN(message, parse_page_message(text, members));
    return posted(std::move(message));
}

Request request_from_message(PageMessage message, std::string page_url) {
    Request request;
    request.cmd = std::move(message.cmd);
    request.callback = message.callback;
    request.error = message.error;
    request.url = std::move(page_url);
    request.body = std::move(message.payload);
    request.headers = std::move(message.headers);
    request.invocation_key = std::move(message.invocation_key);
    return request;
}

std::string console_error_script(std::string_view message) {
    // error_handler_t::replace turns invalid UTF-8 into replacement characters instead of
    // throwing, and ensure_ascii false leaves other characters as they are.
    return console_error_template.fill(
        {json(std::string(message)).dump(-1, ' ', false, json::error_handler_t::replace)});
}

} // namespace veyra
