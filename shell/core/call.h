#pragma once

#include "shell/core/byte_buffer.h"
#include "shell/core/scheme_answer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace veyra {

using Bytes = std::vector<std::uint8_t>;

// The payload of a page call: one JSON value, or raw bytes (held as they were
// read, in one growable block).
using RequestBody = std::variant<nlohmann::json, ByteBuffer>;

// A document shown in a web view, as the shell numbers it: every committed
// load gets a number of its own, never given again in the process. What a
// document leaves behind (queued data, listener records, answers still on
// their way) is kept under its number and ends with it.
using DocumentId = std::uint64_t;
inline constexpr DocumentId no_document = 0;

// One parsed page call, the same for both carriers.
struct Request {
    std::string cmd;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    std::string url; // the page URL (absolute, normalized)
    RequestBody body;
    HeaderList headers;
    std::string invocation_key;
    // The document that made the call, as the carrier saw it arrive.
    DocumentId document = no_document;
};

// What a handler answers with on success: JSON text already serialized, or raw bytes.
struct JsonText {
    std::string text;
};
using AnswerBody = std::variant<JsonText, Bytes>;

// A handler's answer.
struct Outcome {
    bool success = true;
    AnswerBody body;              // success
    nlohmann::json failure_value; // failure

    static Outcome ok(AnswerBody body) { return {true, std::move(body), nullptr}; }
    static Outcome ok_json(const nlohmann::json& value) { return ok(JsonText{value.dump()}); }
    static Outcome failure(nlohmann::json value) { return {false, JsonText{}, std::move(value)}; }
};

// The one-shot object that delivers an answer to the page. It may move
// between threads; the first answer consumes it. Dropping it unanswered
// releases it quietly (the sink is never called).
class Responder {
public:
    using Sink = std::function<void(Outcome)>;

    Responder() = default;
    explicit Responder(Sink sink) : m_sink(std::make_unique<Sink>(std::move(sink))) {}

    void respond(Outcome outcome) {
        if (auto sink = std::move(m_sink))
            (*sink)(std::move(outcome));
    }
    // A failure whose value is the text as a JSON string.
    void reject(std::string text) { respond(Outcome::failure(nlohmann::json(std::move(text)))); }
    bool answered() const { return !m_sink; }

private:
    std::unique_ptr<Sink> m_sink;
};

// One authorized request on its way to a command.
struct Invocation {
    std::string webview_label; // the sending web view
    std::string command_name;  // the part after "|" for family commands
    Request request;
    Responder responder;
};

} // namespace veyra
