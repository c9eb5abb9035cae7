/*
 * Tests parse_media_type. Type and subtype compare without regard to case, any parameter makes
 * is() fail for the bare type, and a quoted value is kept without its quotes.
 */
#include "bridge/transport/media_type.h"

#include <gtest/gtest.h>

using namespace veyra;

TEST(MediaType, ParsesAndCompares) {
    auto json = parse_media_type("Application/JSON");
    ASSERT_TRUE(json);
    EXPECT_TRUE(json->is("application/json"));
    auto with_charset = parse_media_type("application/json; charset=\"utf-8\"");
    ASSERT_TRUE(with_charset);
    EXPECT_FALSE(with_charset->is("application/json"));
    EXPECT_EQ(with_charset->parameters[0].second, "utf-8");
    // Each malformed text is refused, from an empty one to an unclosed quote or a stray space.
    for (const char* bad :
         {"", "json", "application/", "/json", "a/b;", "a/b; c", "a/b; c=\"x", "a b/c", "a/b x"})
        EXPECT_FALSE(parse_media_type(bad)) << bad;
}
