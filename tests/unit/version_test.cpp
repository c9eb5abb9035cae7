#include "shell/core/version.h"

#include <gtest/gtest.h>

using namespace veyra;

TEST(Version, ParsesTheThreePartsAndSuffixes) {
    EXPECT_EQ(parse_version("0.1.0"), (Version{0, 1, 0, "", ""}));
    EXPECT_EQ(parse_version("10.20.30-rc.1+build.007"), (Version{10, 20, 30, "rc.1", "build.007"}));
    EXPECT_EQ(parse_version("1.0.0+meta-data"), (Version{1, 0, 0, "", "meta-data"}));
    EXPECT_EQ(to_string(*parse_version("1.2.3-alpha+5")), "1.2.3-alpha+5");
}

TEST(Version, RejectsMalformedTexts) {
    for (const char* text :
         {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3+", "1..3", "1.2.3-a..b",
          "a.b.c", " 1.2.3", "1.2.3-é", "99999999999999999999.0.0"})
        EXPECT_FALSE(parse_version(text)) << text;
}
