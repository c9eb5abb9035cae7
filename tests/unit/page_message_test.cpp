/*
 * Tests how a message posted by the page becomes a command request. It covers the strict full
 * parse and the one-pass scan that finds the invocation key and top-level duplicates without
 * building a document. It also covers the head reader, which must end exactly where the full parse
 * ends, and the escaping of failure text returned as a console.error call. The common test
 * reference parser is the yardstick for the duplicate check. read_page_message is checked to
 * consult the command hook only after the key passes, and to build the payload only when that hook
 * accepts.
 */
#include "bridge/transport/page_message.h"
#include "tests/common/callback_parser_reference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace veyra;

namespace {

// Returns the failure text, or an empty string on success, so a test can search it for an expected
// fragment.
std::string failure_of(std::string_view text) {
    auto parsed = parse_page_message(text);
    return parsed ? "" : parsed.error().message;
}

} // namespace

// Every field is set, an unknown extra member is allowed, and error takes the largest 32-bit
// unsigned value. request_from_message takes its URL from the argument, the body from payload and
// invocation_key from the key member.
TEST(PageMessage, ParsesACompleteMessage) {
    auto parsed = parse_page_message(
        R"({"cmd":"plugin:event|listen","callback":1,"error":4294967295,"options":{"headers":{"A":"b"},)"
        R"("customProtocolIpcBlocked":true},"payload":{"x":[1]},"__VEYRA_INVOKE_KEY__":"k","extra":0})");
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    auto message = *parsed;
    EXPECT_EQ(message.cmd, "plugin:event|listen");
    EXPECT_EQ(message.error, 4294967295u);
    EXPECT_TRUE(message.custom_protocol_blocked);
    EXPECT_EQ(message.headers, (HeaderList{{"A", "b"}}));
    auto request = request_from_message(message, "https://lumo.quendal.de/app");
    EXPECT_EQ(request.url, "https://lumo.quendal.de/app");
    EXPECT_EQ(std::get<nlohmann::json>(request.body)["x"][0], 1);
    EXPECT_EQ(request.invocation_key, "k");
}

TEST(PageMessage, OptionsAreOptional) {
    auto parsed = parse_page_message(
        R"({"cmd":"c","callback":1,"error":2,"payload":null,"__VEYRA_INVOKE_KEY__":"k"})");
    ASSERT_TRUE(parsed.ok());
    EXPECT_FALSE(parsed->custom_protocol_blocked);
    EXPECT_TRUE(parsed->headers.empty());
}

// Each case breaks one rule, and the failure must contain the fragment: a missing or repeated
// member, a wrong type, a callback that is negative, fractional or above 32 bits, a non-string
// header, a non-object, or broken JSON.
TEST(PageMessage, StrictnessFailures) {
    struct Case {
        const char* text;
        const char* expected_part;
    };
    for (
        auto [text, expected] : {
            Case{R"({"callback":1,"error":2,"payload":0,"__VEYRA_INVOKE_KEY__":"k"})",
                 "missing field `cmd`"},
            Case{
                R"({"cmd":"c","cmd":"d","callback":1,"error":2,"payload":0,"__VEYRA_INVOKE_KEY__":"k"})",
                "duplicate field `cmd`"},
            Case{R"({"cmd":1,"callback":1,"error":2,"payload":0,"__VEYRA_INVOKE_KEY__":"k"})",
                 "field `cmd`"},
            Case{R"({"cmd":"c","callback":-1,"error":2,"payload":0,"__VEYRA_INVOKE_KEY__":"k"})",
                 "field `callback`"},
            Case{
                R"({"cmd":"c","callback":4294967296,"error":2,"payload":0,"__VEYRA_INVOKE_KEY__":"k"})",
                "field `callback`"},
            Case{R"({"cmd":"c","callback":1.5,"error":2,"payload":0,"__VEYRA_INVOKE_KEY__":"k"})",
                 "field `callback`"},
            Case{R"({"cmd":"c","callback":1,"error":2,"__VEYRA_INVOKE_KEY__":"k"})",
                 "missing field `payload`"},
            Case{R"({"cmd":"c","callback":1,"error":2,"payload":0})",
                 "missing field `__VEYRA_INVOKE_KEY__`"},
            Case{
                R"({"cmd":"c","callback":1,"error":2,"payload":0,"__VEYRA_INVOKE_KEY__":"k","options":{"headers":{"a":1}}})",
                "field `headers`"},
            Case{
                R"({"cmd":"c","callback":1,"error":2,"payload":0,"__VEYRA_INVOKE_KEY__":"k","options":{"customProtocolIpcBlocked":"yes"}})",
                "field `customProtocolIpcBlocked`"},
            Case{R"([1,2])", "message object"},
            Case{R"({"cmd":)", "parse error"},
        })
        EXPECT_NE(failure_of(text).find(expected), std::string::npos)
            << text << " gave " << failure_of(text);
}

TEST(PageMessage, DuplicatesInsideValuesAreNotTopLevelDuplicates) {
    auto parsed = parse_page_message(
        R"({"cmd":"c","callback":1,"error":2,"payload":{"a":1,"b":{"a":2}},"__VEYRA_INVOKE_KEY__":"k"})");
    EXPECT_TRUE(parsed.ok());
}

TEST(PageMessage, FailuresAreReportedAsAJsonString) {
    // The message becomes a JSON string literal, so the quotes and the newline come out escaped.
    EXPECT_EQ(console_error_script("bad \"x\"\n"), "console.error(\"bad \\\"x\\\"\\n\")");
}

// The failure text comes from the page's own message, so it must stay one
// JSON string literal whatever it holds.
TEST(PageMessage, HostileFailureTextsStayOneJsonStringLiteral) {
    struct Case {
        std::string message;
        std::string script;
    };
    const std::vector<Case> cases = {
        {"it's \"quoted\"", R"(console.error("it's \"quoted\""))"},
        {"</script><script>alert(1)</script>",
         R"(console.error("</script><script>alert(1)</script>"))"},
        {"line\u2028para\u2029", "console.error(\"line\u2028para\u2029\")"},
        {"back\\slash\\", R"(console.error("back\\slash\\"))"},
        {"\r\t\x01", R"(console.error("\r\t\u0001"))"},
        {"__RAW_message__", R"(console.error("__RAW_message__"))"},
        // Invalid UTF-8 is replaced, not passed on.
        {"bad \xff byte", "console.error(\"bad \xEF\xBF\xBD byte\")"},
    };
    for (const auto& [message, script] : cases)
        EXPECT_EQ(console_error_script(message), script) << message;
}

TEST(PageMessage, AMessageAboveTheRequestLimitIsRefusedUnread) {
    // Not JSON at all: the size alone decides.
    EXPECT_EQ(failure_of(std::string(max_request_bytes + 1, '[')), request_too_large_failure());
}

// Compares first_stage_verdict with the reference parser on names equal only after unescaping,
// empty names, different repeated names, nesting, brackets inside strings, trailing text, byte
// order marks and 5000-deep nesting.
TEST(PageMessage, TheOnePassDuplicateCheckAgreesWithTheCallbackParser) {
    const std::string documents[] = {
        R"({"cmd":"c","cmd":"d","callback":1})",
        R"({"a":1,"\u0061":2})",       // equal once unescaped
        R"({"\ud83d\ude00":1,"😀":2})", // a surrogate pair and its UTF-8
        R"({"a\/b":1,"a/b":2})",
        R"({"tab\t":1,"tab\u0009":2})",
        R"({"":1,"":2})", // never refused, and still taken
        R"({"":1,"":2,"a":3,"a":4})",
        R"({"\u0000":1,"\u0000":2})",
        R"({"b":1,"a":2,"a":3,"b":4})",                 // the first repetition, not the first name
        R"({"a":{"b":1,"b":2},"c":[{"a":1},{"a":1}]})", // nested repeats are not top-level ones
        R"({"a":"}{\"a\":","b":"\\","a":0})",           // brackets and quotes inside strings
        " \n{ \"a\" : 1 ,\t\"a\" :2 }\r\n",
        R"({"a":1,"a":2)", // unclosed: a parse failure, not a duplicate
        R"({"a":1,"a":2,})",
        R"({"a":1} {"a":2})",
        R"({"a":"\ud800","a":1})", // a lone surrogate does not parse
        R"({"a\x":1,"a\x":2})",
        R"([{"a":1},{"a":1}])",
        R"("text")",
        "",
        "{}",
        R"({"x":1e999})",
        "\xEF\xBB\xBF{\"a\":1,\"a\":2}", // the library passes over a byte order mark
        "\xEF\xBB\xBF[1]",
        " \xEF\xBB\xBF{}",
        "[" + std::string(5000, '{') + "]",
        "[{},{},{}]",
        "[1,2",
        std::string(5000, '[') + std::string(5000, ']'),
        R"({"cmd":"c","callback":1,"error":2,"payload":{},"__VEYRA_INVOKE_KEY__":"k"})",
    };
    for (const auto& text : documents)
        EXPECT_EQ(first_stage_verdict(text), reference::first_stage_verdict(text)) << text;
}

// A key is taken only when the top-level object names it once with an unescaped string value. The
// member name itself may be escaped, and an empty value still counts.
TEST(PageMessage, TheScanTakesTheKeyOnlyFromAWholeObjectThatGivesItOncePlainly) {
    struct Case {
        const char* text;
        std::optional<std::string_view> key;
    };
    for (const auto& [text, key] : {
             Case{R"({"cmd":"c","__VEYRA_INVOKE_KEY__":"k#1","payload":[{"x":"}"}]})", "k#1"},
             Case{R"( { "__VEYRA_INVOKE_KEY__" : "" } )", ""},
             Case{R"({"\u005f_VEYRA_INVOKE_KEY__":"k"})", "k"}, // the name unescaped
             Case{R"({"__VEYRA_INVOKE_KEY__":"k\u0041"})", std::nullopt},
             Case{R"({"__VEYRA_INVOKE_KEY__":"k","__VEYRA_INVOKE_KEY__":"k"})", std::nullopt},
             Case{R"({"__VEYRA_INVOKE_KEY__":1})", std::nullopt},
             Case{R"({"payload":{"__VEYRA_INVOKE_KEY__":"k"}})", std::nullopt},
             Case{R"({"__VEYRA_INVOKE_KEY__":"k",)", std::nullopt},
             Case{R"({"__VEYRA_INVOKE_KEY__":"k"} trailing)", std::nullopt},
             Case{R"(["__VEYRA_INVOKE_KEY__","k"])", std::nullopt},
         })
        EXPECT_EQ(plain_invoke_key(scan_page_message(text)), key) << text;
}

namespace {

// A message with the member `name` given as `value` (raw JSON), or left out
// when `value` is empty; the key comes last, as the bridge sends it.
std::string message_with(std::string_view name, std::string_view value) {
    // With the defaults every member is valid, so replacing one value yields each variant.
    const std::pair<std::string_view, std::string_view> members[] = {
        {"cmd", R"("plugin:event|listen")"},
        {"callback", "1"},
        {"error", "2"},
        {"options", R"({"customProtocolIpcBlocked":true})"},
        {"payload", R"([{},{"a":[1,2]}])"},
        {"__VEYRA_INVOKE_KEY__", R"("k")"}};
    std::string text = "{";
    // A member whose written value is empty is dropped. A comma goes before each member written
    // after the brace, so none leads or trails even when the first member is dropped.
    for (auto [member, given] : members) {
        std::string_view written = member == name ? value : given;
        if (written.empty())
            continue;
        if (text.size() > 1)
            text += ",";
        text += "\"" + std::string(member) + "\":" + std::string(written);
    }
    return text + "}";
}

// Reduces a read to one string, either the failure text or the fields joined with |, so two
// readers compare with a single equality.
std::string verdict(const Result<PageMessage>& read) {
    if (!read)
        return read.error().message;
    const PageMessage& message = read.value();
    return message.cmd + "|" + std::to_string(message.callback) + "|" +
           std::to_string(message.error) + "|" +
           (message.custom_protocol_blocked ? "blocked" : "open") + "|" + message.invocation_key;
}

} // namespace

// Reading the head builds no document, and must end where the full parse
// ends: the same failure text, or the same fields.
TEST(PageMessage, TheHeadIsReadAsStrictlyAsTheFullParse) {
    // Each variant replaces or drops one member, covering numbers at and past 32 bits, non-integer
    // forms, wrong types, and repeated or escaped names inside options.
    const std::pair<std::string, std::string> variants[] = {
        {"cmd", ""},
        {"cmd", "null"},
        {"cmd", "7"},
        {"cmd", R"("a\u0062\"c")"},
        {"cmd", "[\"c\"]"},
        {"callback", ""},
        {"callback", "-0"},
        {"callback", "-1"},
        {"callback", "1.0"},
        {"callback", "1e2"},
        {"callback", "4294967295"},
        {"callback", "4294967296"},
        {"callback", "18446744073709551616"},
        {"callback", R"("1")"},
        {"callback", "null"},
        {"error", "0"},
        {"error", "true"},
        {"payload", ""},
        {"payload", "null"},
        {"payload", "[1,"},
        {"payload", "1e400"},
        {"payload", std::string(5000, '[')},
        {"options", ""},
        {"options", "null"},
        {"options", "[]"},
        {"options", "{}"},
        {"options", R"({"headers":null,"customProtocolIpcBlocked":null})"},
        {"options", R"({"headers":{"a":"b","c":"d"}})"},
        {"options", R"({"headers":{"a":1}})"},
        {"options", R"({"headers":{"a":1,"a":"b"}})"},
        {"options", R"({"headers":{"a":"b","a":1}})"},
        {"options", R"({"headers":{"a":1,"\u0061":"b"}})"},
        {"options", R"({"headers":[]})"},
        {"options", R"({"headers":"x"})"},
        {"options", R"({"customProtocolIpcBlocked":"yes"})"},
        {"options", R"({"customProtocolIpcBlocked":false,"customProtocolIpcBlocked":true})"},
        {"options", R"({"customProtocolIpcBlocked":1,"customProtocolIpcBlocked":false})"},
        {"options", R"({"headers":{"a":1},"headers":{}})"},
        {"options", R"({"x":{"headers":1}})"},
        {"__VEYRA_INVOKE_KEY__", ""},
        {"__VEYRA_INVOKE_KEY__", "12345"},
        {"__VEYRA_INVOKE_KEY__", "null"},
        {"__VEYRA_INVOKE_KEY__", R"("k\u0041")"},
        {"__VEYRA_INVOKE_KEY__", R"({"k":1})"},
    };
    // Texts the variants cannot produce: non-objects, an empty text, a NUL byte after the object,
    // a byte order mark and a missing brace. Also a repeated cmd and a 500-member message where m7
    // appears twice.
    std::vector<std::string> texts = {
        "[1]",
        "{}",
        "",
        "\"text\"",
        message_with("", "") + std::string("\0junk", 5),
        "\xEF\xBB\xBF" + message_with("", ""),
        message_with("", "").substr(1),
        R"({"cmd":"c","cmd":"c","callback":1})",
        // A wide message: more members than a small table holds.
        "{" +
            [] {
                std::string members;
                for (int i = 0; i < 500; ++i)
                    members += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
                return members;
            }() +
            R"("cmd":"c","callback":1,"error":2,"payload":0,"__VEYRA_INVOKE_KEY__":"k","m7":0})",
    };
    for (const auto& [name, value] : variants)
        texts.push_back(message_with(name, value));
    // The unchanged message goes in last, so the success path is compared too.
    texts.push_back(message_with("", ""));
    for (const auto& text : texts)
        EXPECT_EQ(verdict(read_message_head(text, scan_page_message(text))),
                  verdict(parse_page_message(text)))
            << text;
}

// The hook sees the request with a null body. When it declines, the read still succeeds and the
// body stays null; a wrong key drops the message before the hook.
TEST(PageMessage, APostedMessageIsBuiltOnlyWhenItReachesACommand) {
    struct Case {
        std::string text;
        bool reaches;
        std::string outcome; // "dropped", a failure text, or the payload as JSON
    };
    const Case cases[] = {
        {message_with("__VEYRA_INVOKE_KEY__", R"("wrong")"), true, "dropped"},
        // An escaped key is not read by the scan: the entry drops it later.
        {message_with("__VEYRA_INVOKE_KEY__", R"("wron\u0067")"), false, "null"},
        {message_with("__VEYRA_INVOKE_KEY__", ""), true, "missing field `__VEYRA_INVOKE_KEY__`"},
        {message_with("__VEYRA_INVOKE_KEY__", "1"), true,
         "invalid type for field `__VEYRA_INVOKE_KEY__`: expected a string"},
        {message_with("", ""), false, "null"},
        {message_with("", ""), true, R"([{},{"a":[1,2]}])"},
    };
    for (const auto& [text, reaches_command, outcome] : cases) {
        bool asked = false;
        bool reaches = reaches_command; // a structured binding cannot be captured
        // Only the key k is accepted, and the hook records that it ran and answers with the case's
        // flag.
        auto read = read_page_message(
            text, "https://lumo.quendal.de/", [](std::string_view key) { return key == "k"; },
            [&asked, reaches](const Request& request) {
                asked = true;
                EXPECT_TRUE(std::get<nlohmann::json>(request.body).is_null());
                return reaches;
            });
        // A null outer result means dropped, an error inside means a failure text, and otherwise
        // the body is dumped as JSON.
        std::string found = !read    ? "dropped"
                            : !*read ? read->error().message
                                     : std::get<nlohmann::json>((*read)->request.body).dump();
        EXPECT_EQ(found, outcome) << text;
        // In each case the hook must have run exactly when the read yielded a message.
        EXPECT_EQ(asked, read && *read) << text;
        if (read && *read) {
            // On success the URL comes from the argument and the blocked flag from the message's
            // options.
            EXPECT_EQ((*read)->request.url, "https://lumo.quendal.de/");
            EXPECT_TRUE((*read)->custom_protocol_blocked);
        }
    }
}
