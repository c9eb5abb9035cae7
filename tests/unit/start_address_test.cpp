#include "shell/core/start_address.h"

#include <gtest/gtest.h>

using namespace veyra;

TEST(StartAddress, NormalizesAbsoluteUrls) {
    struct Case {
        const char* input;
        const char* expected;
    };
    for (auto [input, expected] :
         {Case{"https://lumo.quendal.de", "https://lumo.quendal.de/"},
          Case{"HTTPS://Lumo.Quendal.DE/x?y#z", "https://lumo.quendal.de/x?y#z"},
          Case{"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
          Case{"https://host:443/", "https://host/"}}) {
        auto url = normalize_absolute_url(input);
        ASSERT_TRUE(url) << input;
        EXPECT_EQ(*url, expected);
    }
    // Text without a scheme, including a bare absolute path, gives no URL.
    EXPECT_FALSE(normalize_absolute_url("not a url"));
    EXPECT_FALSE(normalize_absolute_url("/relative"));
}

TEST(StartAddress, PlacesInternalPathsUnderTheLocalOrigin) {
    EXPECT_EQ(*resolve_start_address({StartAddress::Kind::internal, "index.html"}),
              "veyra://localhost/index.html");
    // A leading slash in the internal path is not doubled after the origin.
    EXPECT_EQ(*resolve_start_address({StartAddress::Kind::internal, "/a/b"}),
              "veyra://localhost/a/b");
    EXPECT_EQ(*resolve_start_address({StartAddress::Kind::external, "https://lumo.quendal.de"}),
              "https://lumo.quendal.de/");
}
