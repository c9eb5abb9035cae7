/*
 * Checks CommandArguments, which reads named members of a request body for a command and reports
 * failures naming the argument and command around the nlohmann::json exception text. Integers and
 * byte values are range-checked, null counts as absent for optional members, and raw byte bodies
 * have no members.
 */
#include "shell/core/command_arguments.h"

#include <gtest/gtest.h>

namespace {

using veyra::CommandArguments;
using veyra::RequestBody;

// nlohmann::json::parse throws on malformed text, so each literal given here must be valid JSON.
RequestBody body(const char* json) {
    return nlohmann::json::parse(json);
}

TEST(CommandArguments, ReadsMembersAndNamesTheArgumentAndCommandInErrors) {
    auto payload = body(R"({"label":"main","count":3,"ratio":1.5,"flag":true})");
    CommandArguments arguments("set_title", payload);
    EXPECT_EQ(*arguments.required<std::string>("label"), "main");
    EXPECT_EQ(*arguments.required<std::uint32_t>("count"), 3u);
    EXPECT_EQ(*arguments.required<double>("ratio"), 1.5);
    EXPECT_TRUE(*arguments.required<bool>("flag"));

    auto wrong_type = arguments.required<std::string>("count");
    ASSERT_FALSE(wrong_type);
    // The library's exception text is kept whole after the argument and command prefix.
    EXPECT_EQ(wrong_type.error().message,
              "invalid args `count` for command `set_title`: "
              "[json.exception.type_error.302] type must be string, but is number");
    auto missing = arguments.required<std::string>("value");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "invalid args `value` for command `set_title`: "
                                       "[json.exception.out_of_range.403] key 'value' not found");
}

TEST(CommandArguments, IntegersAreRangeChecked) {
    struct Case {
        const char* json;
        bool accepted;
    };
    // A uint32 takes 0 to 4294967295; a float passes only without a fraction, as 7.0 does, and
    // strings and booleans never convert.
    const Case cases[] = {
        {"0", true},   {"4294967295", true}, {"4294967296", false}, {"-1", false},
        {"7.0", true}, {"7.5", false},       {"\"7\"", false},      {"true", false},
    };
    for (const auto& c : cases) {
        RequestBody payload = nlohmann::json{{"n", nlohmann::json::parse(c.json)}};
        CommandArguments arguments("listen", payload);
        EXPECT_EQ(arguments.required<std::uint32_t>("n").ok(), c.accepted) << c.json;
    }
}

TEST(CommandArguments, ByteArraysHoldIntegersFrom0To255) {
    struct Case {
        const char* json;
        std::optional<veyra::Bytes> bytes;
        const char* reason;
    };
    // byte_array has no command context, so its errors carry no prefix: an out-of-range element
    // names its value, and a non-number element or non-array body gives the library's type error.
    const Case cases[] = {
        {"[]", veyra::Bytes{}, ""},
        {"[0, 255, 7.0]", veyra::Bytes{0, 255, 7}, ""},
        {"[1, 256]", std::nullopt, "invalid value: 256, expected an integer from 0 to 255"},
        {"[-1]", std::nullopt, "invalid value: -1, expected an integer from 0 to 255"},
        {"[\"1\"]", std::nullopt,
         "[json.exception.type_error.302] type must be number, but is string"},
        {"\"abc\"", std::nullopt,
         "[json.exception.type_error.302] type must be array, but is string"},
    };
    for (const auto& c : cases) {
        auto bytes = CommandArguments::byte_array(nlohmann::json::parse(c.json));
        ASSERT_EQ(bytes.ok(), c.bytes.has_value()) << c.json;
        if (bytes)
            EXPECT_EQ(*bytes, *c.bytes) << c.json;
        else
            EXPECT_EQ(bytes.error().message, c.reason) << c.json;
    }
}

TEST(CommandArguments, OptionalArgumentsTreatNullAsAbsent) {
    auto payload = body(R"({"path":null,"other":"x"})");
    CommandArguments arguments("resolve_directory", payload);
    // Null and a missing key both give ok with an empty value, but a member of the wrong type is
    // an error, not absent.
    EXPECT_FALSE(arguments.optional<std::string>("path")->has_value());
    EXPECT_FALSE(arguments.optional<std::string>("missing")->has_value());
    EXPECT_EQ(arguments.optional<std::string>("other")->value(), "x");
    EXPECT_FALSE(arguments.optional<int>("other").ok());
}

TEST(CommandArguments, RawBodiesHaveNoMembers) {
    RequestBody payload = veyra::Bytes{1, 2, 3};
    CommandArguments arguments("new", payload);
    // A Bytes body has nothing to look up, so find gives null and required fails.
    EXPECT_EQ(arguments.find("rgba"), nullptr);
    EXPECT_FALSE(arguments.required<int>("width"));
}

} // namespace
