#include "bridge/transport/page_message.h"

#include "bridge/core/script_templates.h"
#include "bridge/transport/json_check.h"
#include "bridge/transport/json_text.h"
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

std::string type_error(std::string_view field, std::string_view expected) {
    return "invalid type for field `" + std::string(field) + "`: expected " + std::string(expected);
}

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
    if (text.size() > max_request_bytes)
        return {};
    return scan_top_level_members(text, invoke_key_member);
}

Result<PageMessage> parse_page_message(std::string_view text) {
    return parse_page_message(text, scan_page_message(text));
}

Result<PageMessage> parse_page_message(std::string_view text, const TopLevelMembers& members) {
    if (text.size() > max_request_bytes)
        return Error{request_too_large_failure()};
    // A text that is no object is refused whatever it holds; when it is valid
    // JSON, that is known without building its document.
    if (!members.object && !json_failure(text))
        return Error{"invalid type: expected a message object"};
    VEYRA_ASSIGN_OR_RETURN(object, parse_json(text));
    if (!object.is_object())
        return Error{"invalid type: expected a message object"};
    // The text parsed, so the scan read every member exactly.
    if (members.first_duplicate)
        return Error{"duplicate field `" + *members.first_duplicate + "`"};

    PageMessage message;
    VEYRA_ASSIGN_OR_RETURN(cmd, text_field(object, "cmd"));
    message.cmd = std::move(cmd);
    VEYRA_ASSIGN_OR_RETURN(callback, unsigned_field(object, "callback"));
    message.callback = callback;
    VEYRA_ASSIGN_OR_RETURN(error_callback, unsigned_field(object, "error"));
    message.error = error_callback;
    auto payload = object.find("payload");
    if (payload == object.end())
        return Error{"missing field `payload`"};
    message.payload = std::move(*payload);
    VEYRA_RETURN_IF_ERROR(read_options(object, message));
    VEYRA_ASSIGN_OR_RETURN(key, text_field(object, invoke_key_member.data()));
    message.invocation_key = std::move(key);
    return message;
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
    return console_error_template.fill(
        {json(std::string(message)).dump(-1, ' ', false, json::error_handler_t::replace)});
}

} // namespace veyra
