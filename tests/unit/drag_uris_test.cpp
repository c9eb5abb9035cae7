/*
 * Checks how dragged text becomes paths: parse_uri_list splits a URI list into entries, and
 * drag_uri_to_path turns only local file URIs into percent-decoded paths.
 */
#include "shell/core/drag_uris.h"

#include <gtest/gtest.h>

using namespace veyra;

TEST(DragUris, ParsesAUriList) {
    // Lines may end in CRLF or a bare LF. Lines starting with # and empty lines are dropped, and
    // entries keep their percent escapes.
    auto uris = parse_uri_list("# comment\r\nfile:///a/b.txt\r\nfile:///c%20d\nhttps://x/\r\n\r\n");
    EXPECT_EQ(uris, (std::vector<std::string>{"file:///a/b.txt", "file:///c%20d", "https://x/"}));
}

TEST(DragUris, TurnsFileUrisIntoPathsAndNothingElse) {
    struct Case {
        const char* uri;
        std::optional<std::string> path;
    };
    // Malformed escapes stay as written and the scheme matches without regard to case. An encoded
    // slash becomes a real one, but an encoded zero byte rejects the URI.
    const Case cases[] = {
        {"file:///home/u/a%20b.txt", "/home/u/a b.txt"},
        {"file:///tmp/%C3%A9t%C3%A9", "/tmp/\xC3\xA9t\xC3\xA9"},
        {"file:///bad%zz%4", "/bad%zz%4"},
        {"FILE://localhost/etc/x%2Fy", "/etc/x/y"},
        {"file:/short/form", "/short/form"},
        // Not a file on this machine, or not a path at all.
        {"file://server/share/a", std::nullopt},
        {"file://", std::nullopt},
        {"file:relative", std::nullopt},
        {"file:///a%00b", std::nullopt},
        {"/already/a/path", std::nullopt},
        {"https://example.test/x%2Fy", std::nullopt},
        {"data:text/plain,file:///x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drag_uri_to_path(c.uri), c.path) << c.uri;
}
