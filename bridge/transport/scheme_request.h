#pragma once

#include "bridge/transport/request.h"
#include "shell/core/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace veyra {

// Answers that need no parsing: OPTIONS (200, Access-Control-Allow-Headers
// "*") and methods other than POST (405). Nothing for POST.
std::optional<SchemeAnswer> answer_for_method(std::string_view method);

// A 500 "text/plain" answer with the text.
SchemeAnswer plain_text_failure(int status, std::string_view text);

// Whether a request, all but its body read, would reach a command: only
// then is the document of a valid JSON body built.
using DocumentNeeded = std::function<bool(const Request& request)>;

// A POST of the "ipc" scheme as far as its headers tell: every check of
// `parse_scheme_request` that needs no body, in the same order and with the
// same texts. Its body is left empty (bytes) or null (JSON), and its headers
// are not copied in.
struct SchemeHead {
    Request request;
    bool json_body = false;
};
Result<SchemeHead> parse_scheme_head(std::string_view uri, const HeaderList& headers);

// Parses a POST of the "ipc" scheme into a request; the first failure's text
// otherwise. Checks run in a fixed order: command, content type, invocation
// key, origin, success and failure callbacks, body. With `document_needed`,
// the JSON body of a request that would not reach a command is only checked;
// when it is valid, its body is left a null value, which its refusal never
// reads. Bodies that are not valid fail with the JSON library's text.
Result<Request> parse_scheme_request(std::string_view uri, HeaderList headers, ByteBuffer body,
                                     const DocumentNeeded& document_needed = {});

// The invocation key a request presents: the "Veyra-Invoke-Key" header when
// it is there and readable as text, which is when parsing would take it.
// Compared before the body is read, so that the body of a request with a
// wrong key is never read or parsed.
std::optional<std::string_view> presented_invoke_key(const HeaderList& headers);

// What finishes a request with a wrong key. The engine keeps a request's body
// until the request is finished, so it cannot simply be left open; this
// answer has no content and is marked "Veyra-Response: none", which the
// bridge's sender takes as no answer at all: the call's promise stays
// unsettled and nothing is sent again through the message handler.
SchemeAnswer unanswered_request();

// JSON bodies up to this size are parsed where the request arrives (the main
// thread); larger ones take longer than a frame to parse and are parsed on
// a worker thread. Byte bodies are never parsed, whatever their size.
inline constexpr std::size_t json_parse_in_place_bytes = 64 << 10;

// Whether `parse_scheme_request` would parse a JSON body larger than
// `json_parse_in_place_bytes`.
bool parse_is_costly(const HeaderList& headers, std::size_t body_size);

// The answer of the protocol responder for an outcome.
SchemeAnswer answer_for_outcome(Outcome outcome);

// Adds the two headers every answer of the scheme carries last.
void add_cors_headers(SchemeAnswer& answer);

// Parses an unsigned 32-bit decimal number with an optional "+".
std::optional<std::uint32_t> parse_u32(std::string_view text);

} // namespace veyra
