/*
 * Exercises request handling for the custom scheme: answer_for_method settles methods other than
 * POST, parse_scheme_request and parse_scheme_head turn a URI, headers and body into a Request or
 * a failure message, and answer_for_outcome and unanswered_request build the replies. The helpers
 * start from a complete header list and drop or replace single headers, so each case differs from
 * a valid request by one header. failure_of also checks that whenever the head-only parse fails,
 * it fails with the full parse's message, which ties both parsers to one order of checks.
 */
#include "bridge/transport/scheme_request.h"

#include <gtest/gtest.h>

using namespace veyra;

namespace {

// Five headers that together pass every check; the parsed request is expected to keep all five.
HeaderList complete_headers() {
    return {{"Content-Type", "application/json"},
            {"Veyra-Invoke-Key", "key"},
            {"Origin", "https://lumo.quendal.de"},
            {"Veyra-Callback", "1"},
            {"Veyra-Error", "2"}};
}

HeaderList without(HeaderList headers, std::string_view name) {
    std::erase_if(headers, [&](const auto& header) { return header.first == name; });
    return headers;
}

HeaderList with(HeaderList headers, std::string name, std::string value) {
    // Dropping the old header first keeps one header per name, so a case never carries two values
    // for it.
    headers = without(std::move(headers), name);
    headers.emplace_back(std::move(name), std::move(value));
    return headers;
}

ByteBuffer bytes_of(std::string_view text) {
    return ByteBuffer(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The failure of parsing, which reading the head alone finds first whenever
// the headers decide it.
std::string failure_of(const HeaderList& headers, std::string_view body = "",
                       std::string_view uri = "ipc://localhost/cmd") {
    auto parsed = parse_scheme_request(uri, headers, bytes_of(body));
    // An empty string means success, so callers can compare the message directly.
    std::string failure = parsed ? "" : parsed.error().message;
    // The head parse may succeed where the full parse fails, for example on a bad JSON body, so
    // only its failures are compared.
    if (auto head = parse_scheme_head(uri, headers); !head) {
        EXPECT_EQ(head.error().message, failure);
    }
    return failure;
}

Request request_of(const HeaderList& headers, std::string_view body = "",
                   std::string_view uri = "ipc://localhost/cmd") {
    auto parsed = parse_scheme_request(uri, headers, bytes_of(body));
    EXPECT_TRUE(parsed.ok()) << parsed.error().message;
    return *parsed;
}

} // namespace

TEST(SchemeRequest, MethodsOtherThanPostAreAnsweredAtOnce) {
    auto options = answer_for_method("OPTIONS");
    // OPTIONS gets 200 with a wildcard allow-headers, and add_cors_headers then adds the
    // allow-origin and expose headers.
    ASSERT_TRUE(options);
    EXPECT_EQ(options->status, 200);
    EXPECT_EQ(*find_header(options->headers, "access-control-allow-headers"), "*");
    add_cors_headers(*options);
    EXPECT_EQ(*find_header(options->headers, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(*find_header(options->headers, "Access-Control-Expose-Headers"), "Veyra-Response");

    auto get = answer_for_method("GET");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
    EXPECT_EQ(std::string(get->body.begin(), get->body.end()), "only POST and OPTIONS are allowed");
    // POST gets no immediate answer and goes on to parsing.
    EXPECT_FALSE(answer_for_method("POST"));
}

TEST(SchemeRequest, EachCheckFailsWithItsText) {
    struct Case {
        HeaderList headers;
        const char* expected;
    };
    const auto base = complete_headers();
    // Each case breaks one check; the control and non-ASCII bytes show header values must be
    // printable ASCII, and the content type must be exactly application/json or
    // application/octet-stream, since a charset parameter or another type is unimplemented while
    // unparsable text fails first.
    const Case cases[] = {
        {with(base, "Content-Type", "not a type"), "unknown content type"},
        {without(base, "Veyra-Invoke-Key"), "missing Veyra-Invoke-Key header"},
        {with(base, "Veyra-Invoke-Key", "k\x01y"),
         "Veyra invoke key header value must be a string"},
        {without(base, "Origin"), "missing Origin header"},
        {with(base, "Origin", "h\xc3\xa9"), "Origin header value must be a string"},
        {with(base, "Origin", "null"), "Origin header is not a valid URL"},
        {with(base, "Origin", "https:/..//"), "Origin header is not a valid URL"},
        {without(base, "Veyra-Callback"), "missing Veyra-Callback header"},
        {with(base, "Veyra-Callback", "\x7f"), "Veyra callback header value must be a string"},
        {without(base, "Veyra-Error"), "missing Veyra-Error header"},
        {with(base, "Veyra-Error", "\x80"), "Veyra error header value must be a string"},
        {with(base, "Veyra-Error", "x"), "Veyra error header value must be a numeric string"},
        {with(base, "Content-Type", "application/json; charset=utf-8"),
         "content type application/json; charset=utf-8 is not implemented"},
        {with(base, "Content-Type", "text/plain"), "content type text/plain is not implemented"},
    };
    for (const auto& [headers, expected] : cases)
        EXPECT_EQ(failure_of(headers), expected);
}

TEST(SchemeRequest, ChecksRunInOrder) {
    // An unparsable content type wins even when every other header is missing.
    EXPECT_EQ(failure_of({{"Content-Type", "???"}}), "unknown content type");
    // With no headers at all the first failure is the missing key, so an absent content type
    // passes its check.
    EXPECT_EQ(failure_of({}), "missing Veyra-Invoke-Key header");
    // A key alone moves the failure on to the next check, Origin.
    EXPECT_EQ(failure_of({{"Veyra-Invoke-Key", "k"}}), "missing Origin header");
    EXPECT_EQ(failure_of(without(complete_headers(), "Veyra-Callback")),
              "missing Veyra-Callback header");
}

TEST(SchemeRequest, TheKeyIsPresentedOnlyWhenParsingWouldTakeIt) {
    // Exactly the headers for which the key step does not fail.
    EXPECT_EQ(presented_invoke_key(complete_headers()), std::optional<std::string_view>("key"));
    // The name is matched regardless of case, and no other header needs to be present.
    EXPECT_EQ(presented_invoke_key({{"veyra-invoke-key", "k"}}),
              std::optional<std::string_view>("k"));
    EXPECT_FALSE(presented_invoke_key(without(complete_headers(), "Veyra-Invoke-Key")));
    EXPECT_FALSE(presented_invoke_key(with(complete_headers(), "Veyra-Invoke-Key", "k\x01y")));
}

TEST(SchemeRequest, AnUnansweredRequestIsFinishedEmptyAndMarkedNone) {
    auto answer = unanswered_request();
    // 204 with an empty body and Veyra-Response none is the reply for a request that produced no
    // result.
    EXPECT_EQ(answer.status, 204);
    EXPECT_TRUE(answer.body.empty());
    EXPECT_EQ(*find_header(answer.headers, "Veyra-Response"), "none");
}

TEST(SchemeRequest, CallbackNumbersAreUnsigned32Bit) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> expected;
    };
    // Accepted are a leading plus, leading zeros and values up to 4294967295, the largest 32-bit
    // unsigned value; refused are one past it, a minus sign, trailing letters, empty text, a lone
    // plus and a leading space.
    for (auto [text, expected] :
         {Case{"4294967295", 4294967295u}, Case{"+7", 7u}, Case{"0", 0u}, Case{"007", 7u},
          Case{"4294967296", std::nullopt}, Case{"-1", std::nullopt}, Case{"12a", std::nullopt},
          Case{"", std::nullopt}, Case{"+", std::nullopt}, Case{" 1", std::nullopt}}) {
        // Only Veyra-Callback varies, and every refusal here is the numeric-string message, not
        // the printable-string one used for control bytes.
        auto headers = with(complete_headers(), "Veyra-Callback", text);
        if (expected)
            EXPECT_EQ(request_of(headers).callback, *expected) << text;
        else
            EXPECT_EQ(failure_of(headers), "Veyra callback header value must be a numeric string")
                << text;
    }
}

TEST(SchemeRequest, CommandComesFromThePercentDecodedPath) {
    // The command is the percent-decoded path without its leading slash; the query ?x and fragment
    // #y are dropped.
    auto request =
        request_of(complete_headers(), "", "ipc://localhost/plugin%3Awindow%7Cstart_dragging?x#y");
    EXPECT_EQ(request.cmd, "plugin:window|start_dragging");
    EXPECT_EQ(request_of(complete_headers(), "", "ipc://localhost/").cmd, "");
    // %FF alone is not valid UTF-8, so it decodes to U+FFFD, bytes EF BF BD; the literal is split
    // so the hex escape does not absorb the b.
    EXPECT_EQ(request_of(complete_headers(), "", "ipc://localhost/a%FFb").cmd, "a\xEF\xBF\xBD"
                                                                               "b");
}

TEST(SchemeRequest, BodiesFollowTheContentType) {
    auto empty_json = request_of(complete_headers());
    // An empty JSON body becomes an empty object, not null.
    EXPECT_EQ(std::get<nlohmann::json>(empty_json.body), nlohmann::json::object());
    // url holds the Origin header normalized with a trailing slash.
    EXPECT_EQ(empty_json.url, "https://lumo.quendal.de/");
    EXPECT_EQ(empty_json.invocation_key, "key");
    EXPECT_EQ(empty_json.headers.size(), 5u);

    EXPECT_EQ(std::get<nlohmann::json>(request_of(complete_headers(), "[1,\"a\"]").body),
              nlohmann::json::parse("[1,\"a\"]"));
    // Malformed JSON fails with the JSON library's message, which contains parse error.
    EXPECT_NE(failure_of(complete_headers(), "{nope").find("parse error"), std::string::npos);

    auto raw = request_of(with(complete_headers(), "Content-Type", "application/octet-stream"),
                          "\x01\x02");
    EXPECT_EQ(std::get<ByteBuffer>(raw.body).to_vector(), (Bytes{1, 2}));
    // Without a usable content type the body is raw.
    auto untyped = request_of(without(complete_headers(), "Content-Type"), "{}");
    EXPECT_EQ(std::get<ByteBuffer>(untyped.body).size(), 2u);
    // A content type holding a control byte counts as no usable type: no failure, and the body
    // stays raw bytes.
    auto invisible =
        request_of(with(complete_headers(), "Content-Type", "application/json\x01"), "x");
    EXPECT_TRUE(std::holds_alternative<ByteBuffer>(invisible.body));
}

TEST(SchemeRequest, AValidBodyOfARequestThatReachesNoCommandIsNotBuilt) {
    struct Case {
        const char* body;
        bool reaches_command;
    };
    for (const auto& [body, reaches_command] : {
             Case{R"({"d":[1,2,{"e":"x"}]})", false},
             Case{R"({"d":[1,2,{"e":"x"}]})", true},
             Case{R"({"d":)", false}, // not valid: the same failure as ever
             Case{R"("\udc00")", false},
             Case{"[]", false},
         }) {
        std::vector<std::string> asked;
        bool answer = reaches_command; // a structured binding cannot be captured
        // The callback sees the request before its body is kept; when it returns false the body is
        // left as a default null json instead of the parsed value.
        auto parsed = parse_scheme_request(
            "ipc://localhost/cmd", complete_headers(), bytes_of(body), [&](const Request& request) {
                asked.push_back(request.cmd + " " + request.url + " " + request.invocation_key);
                return answer;
            });
        // today is the parse without a callback, the reference that the callback parse must match
        // in success and in message.
        auto today =
            parse_scheme_request("ipc://localhost/cmd", complete_headers(), bytes_of(body));
        // A cut-off object must fail the same way with or without the callback, so the body is
        // still validated when it is not kept.
        ASSERT_EQ(parsed.ok(), today.ok()) << body;
        if (!today) {
            EXPECT_EQ(parsed.error().message, today.error().message) << body;
            continue;
        }
        // On success the callback is asked exactly once, with the command, the normalized origin
        // and the key.
        EXPECT_EQ(asked, (std::vector<std::string>{"cmd https://lumo.quendal.de/ key"})) << body;
        EXPECT_EQ(std::get<nlohmann::json>(parsed->body),
                  reaches_command ? std::get<nlohmann::json>(today->body) : nlohmann::json())
            << body;
    }
}

TEST(SchemeRequest, DeeplyNestedJsonIsRefused) {
    // One hundred thousand opening brackets must be refused with a message about nesting depth.
    std::string deep(100000, '[');
    EXPECT_NE(failure_of(complete_headers(), deep).find("nested deeper"), std::string::npos);
}

TEST(SchemeRequest, OutcomesBecomeAnswers) {
    auto ok = answer_for_outcome(Outcome::ok(JsonText{"{\"a\":1}"}));
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(*find_header(ok.headers, "Veyra-Response"), "ok");
    EXPECT_EQ(*find_header(ok.headers, "Content-Type"), "application/json");
    auto raw = answer_for_outcome(Outcome::ok(Bytes{9}));
    EXPECT_EQ(*find_header(raw.headers, "Content-Type"), "application/octet-stream");
    // A Bytes outcome goes out unchanged as an octet-stream body.
    EXPECT_EQ(raw.body, Bytes{9});
    auto failure = answer_for_outcome(Outcome::failure("Command x not allowed by ACL"));
    EXPECT_EQ(failure.status, 200);
    // A failure still has status 200; the error is marked in the Veyra-Response header and its
    // text is sent as a JSON string.
    EXPECT_EQ(*find_header(failure.headers, "veyra-response"), "error");
    EXPECT_EQ(std::string(failure.body.begin(), failure.body.end()),
              "\"Command x not allowed by ACL\"");
}

TEST(SchemeRequest, BodiesUpToTheRequestLimitAreTakenAndLargerOnesRefused) {
    auto headers = with(complete_headers(), "Content-Type", "application/octet-stream");
    // A zeroed body of exactly max_request_bytes is the largest accepted; the message below shows
    // that limit is 268435456, which is 256 MiB.
    Bytes largest(max_request_bytes);
    auto parsed = parse_scheme_request("ipc://localhost/cmd", headers, ByteBuffer(largest));
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(std::get<ByteBuffer>(parsed->body).size(), max_request_bytes);

    // Refused before any other check: the headers need not even be there.
    largest.push_back(0);
    // One byte more fails even with no headers, so the size check comes before every header check.
    parsed = parse_scheme_request("ipc://localhost/cmd", {}, ByteBuffer(largest));
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().message, "request larger than 268435456 bytes");
}

TEST(SchemeRequest, OnlyLargeJsonBodiesAreCostlyToParse) {
    // The smallest large size is one byte over json_parse_in_place_bytes; a body of exactly that
    // size is not costly.
    std::size_t large = json_parse_in_place_bytes + 1;
    struct Case {
        std::optional<std::string> content_type;
        std::size_t size;
        bool costly;
    };
    for (const auto& [content_type, size, costly] : std::vector<Case>{
             {"application/json", json_parse_in_place_bytes, false},
             {"application/json", large, true},
             {"Application/JSON", large, true},
             {"application/octet-stream", large, false},
             {std::nullopt, large, false},
             // Refused by the parse without reading the body.
             {"application/json; charset=utf-8", large, false},
             {"text/plain", large, false},
             {"", large, false},
         }) {
        // Content-Type is added back only when the case has one, so nullopt means no header at
        // all.
        HeaderList headers = without(complete_headers(), "Content-Type");
        if (content_type)
            headers.emplace_back("Content-Type", *content_type);
        // Costly only for a large body typed application/json in any letter case; octet-stream, a
        // missing type and types the parse refuses are not.
        EXPECT_EQ(parse_is_costly(headers, size), costly)
            << content_type.value_or("(none)") << " " << size;
    }
}
