#include "bridge/transport/page_message.h"
#include "tests/common/callback_parser_reference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace veyra;

namespace {

std::string failure_of(std::string_view text) {
    auto parsed = parse_page_message(text);
    return parsed ? "" : parsed.error().message;
}

} // namespace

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
        EXPECT_EQ(scan_page_message(text).sought_text, key) << text;
}
