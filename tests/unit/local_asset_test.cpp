/*
 * Checks serve_local_asset, which turns an address under the local scheme into a percent-decoded
 * path and looks it up in an asset table, with fallbacks that end at the root index. Its answer
 * carries a status, the body, and the caller's headers followed by the allowed origin and a
 * content type. Pages have invalid UTF-8 replaced, and other content is sent as stored. A failed
 * lookup becomes a 500 that names the path. The last two tests cover percent_decode and
 * utf8_lossy, whose behaviour shows through in those paths and bodies.
 */
#include "assets/core/local_asset.h"

#include "shell/core/text_decoding.h"
#include "tests/unit/brotli_fixture.h"

#include <gtest/gtest.h>

using namespace veyra;
using namespace veyra::testing;

namespace {

// The origin is never compared with the address; every answer, 200 or 500, echoes it as
// Access-Control-Allow-Origin.
const WindowOrigin main_origin{"https://lumo.quendal.de"};
const std::string page = "<!doctype html>\n<html lang=\"de\"><body></body></html>\n";

// Returns the first header with exactly this name; "<absent>" equals no expected value, so a
// missing header fails visibly.
std::string header(const LocalAnswer& answer, std::string_view name) {
    for (const auto& [key, value] : answer.headers)
        if (key == name)
            return value;
    return "<absent>";
}

} // namespace

// With /index.html as the only asset, every path falls back to it, so only the content type can
// differ between cases.
TEST(ServeLocalAsset, EveryAddressUnderTheSchemeYieldsTheOnePage) {
    AssetFixture fixture;
    fixture.add("/index.html", page);
    AssetTable table = fixture.table();
    struct Case {
        const char* uri;
        const char* content_type;
    };
    for (auto [uri, content_type] : {
             // Query and fragment are cut in either order, and %69 decodes to "i"; extensionless
             // and nested paths still end at the index.
             Case{"veyra://localhost", "text/html"},
             Case{"veyra://localhost/", "text/html"},
             Case{"veyra://localhost/index.html", "text/html"},
             Case{"veyra://localhost/index.html?x=1#top", "text/html"},
             Case{"veyra://localhost/index.html#top?x=1", "text/html"},
             Case{"veyra://localhost/?only=query", "text/html"},
             Case{"veyra://localhost/%69ndex.html", "text/html"},
             Case{"veyra://localhost/index", "text/html"},
             Case{"veyra://localhost/app/settings", "text/html"},
             // The type follows the address asked for and the bytes found.
             Case{"veyra://localhost/logo.svg", "image/svg+xml"},
             Case{"veyra://localhost/style.css", "text/html"},
             Case{"veyra://localhost/data.json", "text/html"},
             // Not under "veyra://localhost": the path counts as empty.
             Case{"veyra://otherhost/app", "text/html"},
             Case{"veyra://", "text/html"},
             Case{"https://lumo.quendal.de/logo.svg", "text/html"},
         }) {
        LocalAnswer answer = serve_local_asset(uri, main_origin, table, {});
        EXPECT_EQ(answer.status, 200) << uri;
        EXPECT_EQ(text_of(answer.body), page) << uri;
        EXPECT_EQ(header(answer, "Content-Type"), content_type) << uri;
        EXPECT_EQ(header(answer, "Access-Control-Allow-Origin"), "https://lumo.quendal.de") << uri;
    }
}

// For a path P the order is P itself, P.html, P/index.html, then the root index, and an earlier
// hit wins even when a later key also exists.
TEST(ServeLocalAsset, LooksUpThePathThenPageThenDirectoryIndexThenTheIndex) {
    AssetFixture fixture;
    fixture.add("/index.html", "root index")
        .add("/docs", "docs as asked")
        .add("/docs.html", "docs page")
        .add("/docs/index.html", "docs directory index")
        .add("/notes.html", "notes page")
        .add("/manual.html", "manual page")
        .add("/manual/index.html", "manual directory index")
        .add("/guide/index.html", "guide directory index")
        .add("/a b.txt", "with a space")
        .add("/caf\xC3\xA9.txt", "accented")
        .add("/\xEF\xBF\xBD.txt", "replacement character");
    AssetTable table = fixture.table();
    struct Case {
        const char* uri;
        const char* body;
    };
    // "docs" exists as given, so docs.html is never reached, and "manual/index" is found at the
    // P.html step; %2F becomes a slash before one is dropped, so it behaves like "//docs".
    for (auto [uri, body] : {
             // %FF decodes to an invalid byte that becomes the replacement character and so finds
             // that key; %zz stays literal and misses; after "localhost:8080" the path starts with
             // the port and misses.
             Case{"veyra://localhost/docs", "docs as asked"},
             Case{"veyra://localhost/docs/", "docs as asked"},
             Case{"veyra://localhost/notes", "notes page"},
             Case{"veyra://localhost/manual", "manual page"},
             Case{"veyra://localhost/manual/index", "manual directory index"},
             Case{"veyra://localhost/guide", "guide directory index"},
             Case{"veyra://localhost/guide/", "guide directory index"},
             Case{"veyra://localhost/missing", "root index"},
             Case{"veyra://localhost/", "root index"},
             // Percent-decoding comes before the lookup and before the
             // leading "/" is dropped.
             Case{"veyra://localhost/%64ocs", "docs as asked"},
             Case{"veyra://localhost/%2Fdocs", "docs as asked"},
             Case{"veyra://localhost/a%20b.txt", "with a space"},
             Case{"veyra://localhost/caf%C3%A9.txt", "accented"},
             Case{"veyra://localhost/%FF.txt", "replacement character"},
             Case{"veyra://localhost/%zz", "root index"},
             // Only one leading and one trailing "/" are dropped.
             Case{"veyra://localhost//docs", "docs as asked"},
             Case{"veyra://localhost/docs//", "root index"},
             Case{"veyra://localhost//", "root index"},
             // The prefix is plain text: what follows it is the path, even
             // without a "/" in between.
             Case{"veyra://localhostdocs", "docs as asked"},
             Case{"veyra://localhost:8080/docs", "root index"},
         }) {
        LocalAnswer answer = serve_local_asset(uri, main_origin, table, {});
        EXPECT_EQ(answer.status, 200) << uri;
        EXPECT_EQ(text_of(answer.body), body) << uri;
    }
}

// Repair follows the key served: the .html key has its invalid UTF-8 replaced, and the .bin key is
// sent byte for byte.
TEST(ServeLocalAsset, RepairsPagesButLeavesOtherContentAlone) {
    // As in the utf8_lossy cases, the lone 0xFF and the cut-short sequence after it each become
    // one replacement character, giving two.
    const std::string broken = "say \xFF\xE2\x82 ok";
    AssetFixture fixture;
    fixture.add("/index.html", "root").add("/broken.html", broken).add("/broken.bin", broken);
    AssetTable table = fixture.table();

    // The served key decides, not the address: "/broken" is served as
    // "/broken.html".
    EXPECT_EQ(text_of(serve_local_asset("veyra://localhost/broken", main_origin, table, {}).body),
              "say \xEF\xBF\xBD\xEF\xBF\xBD ok");
    EXPECT_EQ(
        text_of(serve_local_asset("veyra://localhost/broken.html", main_origin, table, {}).body),
        "say \xEF\xBF\xBD\xEF\xBF\xBD ok");
    LocalAnswer raw = serve_local_asset("veyra://localhost/broken.bin", main_origin, table, {});
    EXPECT_EQ(text_of(raw.body), broken);
    EXPECT_EQ(header(raw, "Content-Type"), "application/octet-stream");
}

// The caller's headers come first in their own order, then the origin, then the type; the literal
// origin "null" is echoed unchanged.
TEST(ServeLocalAsset, SendsHeadersInOrderAndNoContentSecurityPolicy) {
    AssetFixture fixture;
    fixture.add("/index.html", "<script>alert(1)</script>");
    HeaderList extra{{"X-First", "1"}, {"X-Second", "2"}};
    LocalAnswer answer =
        serve_local_asset("veyra://localhost/", WindowOrigin{"null"}, fixture.table(), extra);
    HeaderList expected{{"X-First", "1"},
                        {"X-Second", "2"},
                        {"Access-Control-Allow-Origin", "null"},
                        {"Content-Type", "text/html"}};
    EXPECT_EQ(answer.headers, expected);
    // The page is not rewritten for a policy either.
    EXPECT_EQ(text_of(answer.body), "<script>alert(1)</script>");
}

// Every lookup here ends at the one asset that does not decompress; the message names the path
// that was asked for, not the fallback key.
TEST(ServeLocalAsset, AnswersFiveHundredWhenNothingDecompresses) {
    AssetFixture fixture;
    fixture.add_stream("/index.html", {0x11, 0x00}); // reserved window size: not a stream
    AssetTable table = fixture.table();
    struct Case {
        const char* uri;
        const char* body;
    };
    // The named path is the decoded one, with the query and leading "/" gone, and an empty path is
    // named index.html.
    for (auto [uri, body] : {
             Case{"veyra://localhost/", "asset not found: index.html"},
             Case{"veyra://localhost", "asset not found: index.html"},
             Case{"veyra://localhost/app/x%20y/?q=1", "asset not found: app/x y"},
             Case{"veyra://localhost/logo.svg", "asset not found: logo.svg"},
             Case{"veyra://localhost/%FF", "asset not found: \xEF\xBF\xBD"},
         }) {
        LocalAnswer answer = serve_local_asset(uri, main_origin, table, {{"X-Extra", "kept"}});
        EXPECT_EQ(answer.status, 500) << uri;
        EXPECT_EQ(text_of(answer.body), body) << uri;
        HeaderList expected{{"X-Extra", "kept"},
                            {"Access-Control-Allow-Origin", "https://lumo.quendal.de"},
                            {"Content-Type", "text/plain"}};
        EXPECT_EQ(answer.headers, expected) << uri;
    }

    // An empty table gives the same 500 as an asset that does not decompress.
    LocalAnswer empty = serve_local_asset("veyra://localhost/", main_origin, AssetTable{}, {});
    EXPECT_EQ(empty.status, 500);
    EXPECT_EQ(text_of(empty.body), "asset not found: index.html");
}

// A % followed by two hex digits of either case becomes that byte, and any other % stays as
// written; in "%%41" the first % has no hex after it, so the result is "%A".
TEST(TextRepair, DecodesPercentEscapes) {
    struct Case {
        std::string_view input;
        std::string_view expected;
    };
    using namespace std::string_view_literals;
    for (auto [input, expected] : {
             Case{"plain", "plain"},
             Case{"%41%62", "Ab"},
             Case{"%2f%2F", "//"},
             Case{"%00x"sv, "\0x"sv},
             Case{"%", "%"},
             Case{"100%", "100%"},
             Case{"%4", "%4"},
             Case{"%zz%4g", "%zz%4g"},
             Case{"%%41", "%A"},
             Case{"%C3%A9", "\xC3\xA9"},
         })
        EXPECT_EQ(percent_decode(input), expected) << input;
}

// A sequence cut short by the end or by a breaking byte becomes one replacement. A lead byte whose
// next byte cannot follow it (overlong, surrogate, above range) is replaced alone, and so is each
// continuation byte after it.
TEST(TextRepair, ReplacesEachMaximalInvalidSequenceOnce) {
    struct Case {
        std::string_view input;
        std::string_view expected;
    };
    using namespace std::string_view_literals;
    for (auto [input, expected] : {
             Case{"ascii", "ascii"}, Case{"nul\0kept"sv, "nul\0kept"sv},
             Case{"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
             Case{"\xFF", "\xEF\xBF\xBD"}, Case{"\x80", "\xEF\xBF\xBD"},
             Case{"\xE2\x82", "\xEF\xBF\xBD"}, // cut short: one replacement
             Case{"\xE2\x82"
                  "A",
                  "\xEF\xBF\xBD"
                  "A"}, // the breaking byte stays
             Case{"\xF0\x9F\x98", "\xEF\xBF\xBD"},
             Case{"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong
             Case{"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
             Case{"\xF4\x90\x80\x80",
                  "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // above U+10FFFF
         }) {
        EXPECT_EQ(utf8_lossy(input), expected) << "input of " << input.size() << " bytes";
    }
}
