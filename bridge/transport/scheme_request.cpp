/*
 * Turns a custom-scheme request (URI, headers and body bytes) into a Request, and builds the
 * scheme's answers. parse_scheme_head reads the command from the URI path and checks the headers
 * in a fixed order, reporting the first failure. parse_scheme_request checks the size first, then
 * attaches the body as raw bytes or as JSON, building the JSON document only when document_needed
 * allows it. The remaining functions build answers: the method check, plain-text failures, the
 * empty answer, the outcome answer and the CORS headers.
 */
#include "bridge/transport/scheme_request.h"

#include "bridge/transport/json_check.h"
#include "bridge/transport/json_text.h"
#include "bridge/transport/media_type.h"
#include "shell/core/start_address.h"
#include "shell/core/text_decoding.h"

namespace veyra {
namespace {

Bytes to_bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The path of the request URI, without its leading "/" and without query or
// fragment.
std::string_view command_path(std::string_view uri) {
    auto scheme_end = uri.find("://");
    std::string_view rest = scheme_end == std::string_view::npos ? uri : uri.substr(scheme_end + 3);
    auto path_start = rest.find('/');
    if (path_start == std::string_view::npos)
        return {};
    rest = rest.substr(path_start + 1);
    return rest.substr(0, rest.find_first_of("?#"));
}

struct HeaderCheck {
    const char* missing;
    const char* not_text;
};

constexpr std::string_view invoke_key_header = "Veyra-Invoke-Key";

// A required header that must be visible ASCII.
Result<std::string> required_header(const HeaderList& headers, std::string_view name,
                                    const HeaderCheck& check) {
    // A missing value and a value that is not visible ASCII each get their own failure text from
    // `check`.
    const std::string* value = find_header(headers, name);
    if (!value)
        return Error{check.missing};
    if (!is_visible_ascii(*value))
        return Error{check.not_text};
    return *value;
}

} // namespace

std::optional<std::uint32_t> parse_u32(std::string_view text) {
    // One leading '+' is allowed, but "" or "+" alone fails. The bound is checked after each
    // digit, so the value never exceeds 42949672959: "4294967295" passes and "4294967296" fails.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<SchemeAnswer> answer_for_method(std::string_view method) {
    // A preflight gets 200 allowing any header, and any method other than POST gets 405. POST
    // answers nothing here, so the caller goes on.
    if (method == "OPTIONS")
        return SchemeAnswer{200, {{"Access-Control-Allow-Headers", "*"}}, {}};
    if (method != "POST")
        return plain_text_failure(405, "only POST and OPTIONS are allowed");
    return std::nullopt;
}

SchemeAnswer plain_text_failure(int status, std::string_view text) {
    return SchemeAnswer{status, {{"Content-Type", "text/plain"}}, to_bytes(text)};
}

Result<SchemeHead> parse_scheme_head(std::string_view uri, const HeaderList& headers) {
    SchemeHead head;
    Request& request = head.request;
    // The path is percent-decoded, then read as UTF-8 lossily, so invalid bytes never fail the
    // request.
    request.cmd = utf8_lossy(percent_decode(command_path(uri)));

    // Without a readable Content-Type the body counts as raw bytes.
    std::string_view media_text = "application/octet-stream";
    std::optional<MediaType> media = MediaType{"application", "octet-stream", {}};
    // A Content-Type that is not visible ASCII is treated as absent, while a readable but
    // unparseable one fails at once.
    if (const std::string* content_type = find_header(headers, "Content-Type");
        content_type && is_visible_ascii(*content_type)) {
        media_text = *content_type;
        media = parse_media_type(media_text);
        if (!media)
            return Error{"unknown content type"};
    }

    // The order of checks is content type, key, Origin, callback, error, then whether the content
    // type is supported.
    VEYRA_ASSIGN_OR_RETURN(key,
                           required_header(headers, invoke_key_header,
                                           {"missing Veyra-Invoke-Key header",
                                            "Veyra invoke key header value must be a string"}));
    request.invocation_key = std::move(key);

    VEYRA_ASSIGN_OR_RETURN(
        origin, required_header(headers, "Origin",
                                {"missing Origin header", "Origin header value must be a string"}));
    // The request's URL comes from the normalized Origin header, not from the URI.
    auto origin_url = normalize_absolute_url(origin);
    if (!origin_url)
        return Error{"Origin header is not a valid URL"};
    request.url = *origin_url;

    struct CallbackHeader {
        const char* name;
        HeaderCheck check;
        const char* not_number;
        std::uint32_t* target;
    };
    // "+7" is accepted; "-1" or "0x1" gives the numeric-string failure.
    for (const CallbackHeader& header :
         {CallbackHeader{
              "Veyra-Callback",
              {"missing Veyra-Callback header", "Veyra callback header value must be a string"},
              "Veyra callback header value must be a numeric string",
              &request.callback},
          CallbackHeader{
              "Veyra-Error",
              {"missing Veyra-Error header", "Veyra error header value must be a string"},
              "Veyra error header value must be a numeric string",
              &request.error}}) {
        VEYRA_ASSIGN_OR_RETURN(text, required_header(headers, header.name, header.check));
        auto number = parse_u32(text);
        if (!number)
            return Error{header.not_number};
        *header.target = *number;
    }

    // is() rejects parameters, so "application/json; charset=utf-8" is reported as not
    // implemented.
    head.json_body = media->is("application/json");
    if (!head.json_body && !media->is("application/octet-stream"))
        return Error{"content type " + std::string(media_text) + " is not implemented"};
    // A JSON body starts null and stays null when parse_scheme_request only checks it.
    if (head.json_body)
        request.body = nlohmann::json();
    return head;
}

Result<Request> parse_scheme_request(std::string_view uri, HeaderList headers, ByteBuffer body,
                                     const DocumentNeeded& document_needed) {
    // The size is checked before the head, so an oversized body is refused whatever its headers
    // say.
    if (body.size() > max_request_bytes)
        return Error{request_too_large_failure()};
    VEYRA_ASSIGN_OR_RETURN(head, parse_scheme_head(uri, headers));
    Request request = std::move(head.request);
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (!head.json_body) {
        // A body that is not JSON is moved into the request as raw bytes.
        request.body = std::move(body);
    } else if (body.empty()) {
        // An empty JSON body counts as an empty object.
        request.body = nlohmann::json::object();
    } else if (document_needed && !document_needed(request)) {
        // Only a refused request's body is checked without its document; a
        // granted one is parsed once, by the JSON library.
        if (auto failure = json_failure(text))
            return Error{std::move(*failure)};
    } else {
        // A body that fails to parse fails the whole request.
        VEYRA_ASSIGN_OR_RETURN(parsed, parse_json(text));
        request.body = std::move(parsed);
    }
    // Headers are moved only after the head has been read from them.
    request.headers = std::move(headers);
    return request;
}

std::optional<std::string_view> presented_invoke_key(const HeaderList& headers) {
    // The view points into `headers`. A key that is not visible ASCII counts as absent.
    const std::string* value = find_header(headers, invoke_key_header);
    if (!value || !is_visible_ascii(*value))
        return std::nullopt;
    return *value;
}

SchemeAnswer unanswered_request() {
    // An answer with no body and the response header set to "none".
    return SchemeAnswer{204, {{"Veyra-Response", "none"}}, {}};
}

bool parse_is_costly(const HeaderList& headers, std::size_t body_size) {
    // Bodies up to json_parse_in_place_bytes are never costly. Above that, only a readable
    // Content-Type of exactly application/json counts.
    if (body_size <= json_parse_in_place_bytes)
        return false;
    const std::string* content_type = find_header(headers, "Content-Type");
    if (!content_type || !is_visible_ascii(*content_type))
        return false;
    auto media = parse_media_type(*content_type);
    return media && media->is("application/json");
}

SchemeAnswer answer_for_outcome(Outcome outcome) {
    SchemeAnswer answer;
    // A failure carries its value as JSON, marked "error"; "veyra-response" matches
    // "Veyra-Response" because header names are case-insensitive.
    if (!outcome.success) {
        answer.headers = {{"Content-Type", "application/json"}, {"veyra-response", "error"}};
        answer.body = to_bytes(outcome.failure_value.dump());
        return answer;
    }
    // JSON text is sent as its own bytes, while a byte body is moved.
    if (auto* json = std::get_if<JsonText>(&outcome.body)) {
        answer.headers = {{"Content-Type", "application/json"}, {"veyra-response", "ok"}};
        answer.body = to_bytes(json->text);
    } else {
        answer.headers = {{"Content-Type", "application/octet-stream"}, {"veyra-response", "ok"}};
        answer.body = std::move(std::get<Bytes>(outcome.body));
    }
    return answer;
}

void add_cors_headers(SchemeAnswer& answer) {
    answer.headers.emplace_back("Access-Control-Allow-Origin", "*");
    // Exposing Veyra-Response lets page script read that header on a cross-origin answer.
    answer.headers.emplace_back("Access-Control-Expose-Headers", "Veyra-Response");
}

} // namespace veyra
