#include "tests/host/test_family.h"

#include "access/core/authorization.h"

#include <thread>

namespace quendal_test {
namespace {

using namespace veyra;

AnswerBody echo_body(const RequestBody& body) {
    if (auto* json = std::get_if<nlohmann::json>(&body))
        return JsonText{json->dump()};
    return std::get<ByteBuffer>(body).to_vector();
}

const nlohmann::json& payload(const Invocation& invocation) {
    static const nlohmann::json empty = nlohmann::json::object();
    auto* json = std::get_if<nlohmann::json>(&invocation.request.body);
    return json && json->is_object() ? *json : empty;
}

std::size_t size_argument(const nlohmann::json& arguments, const char* name = "size") {
    auto value = arguments.find(name);
    return value != arguments.end() && value->is_number_unsigned() ? value->get<std::size_t>() : 0;
}

Bytes counting_bytes(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i & 0xFF);
    return bytes;
}

} // namespace

std::string json_object_of_size(std::size_t size) {
    // {"a":""} is 8 bytes of framing.
    return "{\"a\":\"" + std::string(size > 8 ? size - 8 : 0, 'x') + "\"}";
}

std::vector<std::string> test_command_texts() {
    std::vector<std::string> texts;
    for (const char* command : {"echo", "echo_async", "json", "raw", "stream", "fail", "size"})
        texts.push_back(std::string("plugin:test|") + command);
    return texts;
}

Handled TestFamily::handle(Invocation& invocation) {
    const std::string& command = invocation.command_name;
    if (command == "echo") {
        invocation.responder.respond(Outcome::ok(echo_body(invocation.request.body)));
    } else if (command == "echo_async") {
        std::thread([responder = std::move(invocation.responder),
                     body = echo_body(invocation.request.body)]() mutable {
            responder.respond(Outcome::ok(std::move(body)));
        }).detach();
    } else if (command == "json") {
        invocation.responder.respond(
            Outcome::ok(JsonText{json_object_of_size(size_argument(payload(invocation)))}));
    } else if (command == "raw") {
        invocation.responder.respond(
            Outcome::ok(counting_bytes(size_argument(payload(invocation)))));
    } else if (command == "stream") {
        const auto& arguments = payload(invocation);
        auto reference = arguments.find("channel");
        auto id = parse_channel_reference(reference != arguments.end() && reference->is_string()
                                              ? reference->get<std::string>()
                                              : std::string());
        if (!id) {
            invocation.responder.reject(id.error().message);
            return Handled::yes;
        }
        bool raw = arguments.value("raw", false);
        auto host = m_channel_hosts(invocation.webview_label);
        if (!host) {
            invocation.responder.reject("the web view is gone");
            return Handled::yes;
        }
        {
            PageChannel channel(std::move(host), *id, PageChannel::Kind::page);
            if (auto sizes = arguments.find("sizes"); sizes != arguments.end() && sizes->is_array())
                for (const auto& size : *sizes) {
                    std::size_t n = size.is_number_unsigned() ? size.get<std::size_t>() : 0;
                    if (raw)
                        channel.send(counting_bytes(n));
                    else
                        channel.send(JsonText{json_object_of_size(n)});
                }
        } // the end notice goes out here
        invocation.responder.respond(Outcome::ok_json(nullptr));
    } else if (command == "size") {
        const auto& body = invocation.request.body;
        auto* bytes = std::get_if<ByteBuffer>(&body);
        invocation.responder.respond(
            Outcome::ok_json(bytes ? bytes->size() : std::get<nlohmann::json>(body).dump().size()));
    } else if (command == "fail") {
        invocation.responder.respond(
            Outcome::failure(std::get_if<nlohmann::json>(&invocation.request.body)
                                 ? std::get<nlohmann::json>(invocation.request.body)
                                 : nlohmann::json("raw failure")));
    } else {
        return Handled::no;
    }
    return Handled::yes;
}

} // namespace quendal_test
