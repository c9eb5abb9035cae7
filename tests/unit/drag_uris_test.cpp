#include "shell/core/drag_uris.h"

#include <gtest/gtest.h>

using namespace veyra;

TEST(DragUris, ParsesAUriList) {
    auto uris = parse_uri_list("# comment\r\nfile:///a/b.txt\r\nfile:///c%20d\nhttps://x/\r\n\r\n");
    EXPECT_EQ(uris, (std::vector<std::string>{"file:///a/b.txt", "file:///c%20d", "https://x/"}));
}

TEST(DragUris, TurnsUrisIntoPaths) {
    struct Case {
        const char* uri;
        const char* path;
    };
    for (auto [uri, path] :
         {Case{"file:///home/u/a%20b.txt", "/home/u/a b.txt"},
          Case{"file:///tmp/%C3%A9t%C3%A9", "/tmp/\xC3\xA9t\xC3\xA9"},
          Case{"file:///bad%zz%4", "/bad%zz%4"}, Case{"/already/a/path", "/already/a/path"},
          Case{"https://example.test/x%2Fy", "https://example.test/x/y"}})
        EXPECT_EQ(drag_uri_to_path(uri), path) << uri;
}
