#include "bridge/transport/page_message.h"

#include <gtest/gtest.h>

using namespace veyra;

namespace {

std::string failure_of(std::string_view text) {
    auto parsed = parse_page_message(text);
    return std::holds_alternative<std::string>(parsed) ? std::get<std::string>(parsed) : "";
}

} // namespace

TEST(PageMessage, ParsesACompleteMessage) {
    auto parsed = parse_page_message(
        R"({"cmd":"plugin:event|listen","callback":1,"error":4294967295,"options":{"headers":{"A":"b"},)"
        R"("customProtocolIpcBlocked":true},"payload":{"x":[1]},"__VEYRA_INVOKE_KEY__":"k","extra":0})");
    ASSERT_TRUE(std::holds_alternative<PageMessage>(parsed)) << std::get<std::string>(parsed);
    auto message = std::get<PageMessage>(parsed);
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
    ASSERT_TRUE(std::holds_alternative<PageMessage>(parsed));
    EXPECT_FALSE(std::get<PageMessage>(parsed).custom_protocol_blocked);
    EXPECT_TRUE(std::get<PageMessage>(parsed).headers.empty());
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
    EXPECT_TRUE(std::holds_alternative<PageMessage>(parsed));
}

TEST(PageMessage, FailuresAreReportedAsAJsonString) {
    EXPECT_EQ(console_error_script("bad \"x\"\n"), "console.error(\"bad \\\"x\\\"\\n\")");
}

TEST(PageMessage, AMessageAboveTheRequestLimitIsRefusedUnread) {
    // Not JSON at all: the size alone decides.
    EXPECT_EQ(failure_of(std::string(max_request_bytes + 1, '[')), request_too_large_failure());
}
