/*
 * Tests AssetTable, built from an AssetFixture that stores each content as a brotli stream.
 * Lookups must match whole keys exactly, and each hit must be a new buffer. Large outputs must
 * decode, any stream that does not decode must read as a miss, and keys must start with /.
 */
#include "assets/core/asset_table.h"

#include "tests/unit/brotli_fixture.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace veyra;
using namespace veyra::testing;

TEST(AssetTable, MatchesWholeKeysExactly) {
    AssetFixture fixture;
    fixture.add("/index.html", "<p>index</p>").add("/docs/guide.txt", "guide");
    AssetTable table = fixture.table();

    ASSERT_TRUE(table.get("/index.html"));
    EXPECT_EQ(text_of(*table.get("/index.html")), "<p>index</p>");
    EXPECT_EQ(text_of(*table.get("/docs/guide.txt")), "guide");
    // No prefix matching, no case folding, no implied "/" or index page.
    for (const char* miss : {"index.html", "/INDEX.HTML", "/index", "/index.html/", "/index.htm",
                             "/docs", "/docs/", "", "/"})
        EXPECT_FALSE(table.get(miss)) << miss;
}

TEST(AssetTable, EveryHitIsAFreshCopy) {
    AssetFixture fixture;
    fixture.add("/a.txt", "original");
    AssetTable table = fixture.table();
    // Editing and growing the returned buffer must not reach the table, so each get yields its own
    // copy.
    auto first = table.get("/a.txt");
    ASSERT_TRUE(first);
    (*first)[0] = 'X';
    first->push_back('!');
    EXPECT_EQ(text_of(*table.get("/a.txt")), "original");
}

TEST(AssetTable, DecompressesContentsFarLargerThanTheirStream) {
    // The output buffer starts at the stream's length and has to grow many
    // times; the content mixes a long run with varied text.
    std::string content(300'000, 'a');
    // i * 7919 % 10007 gives values that jump around, such as 0, 7919 and 5831, so the tail does
    // not collapse into one long run.
    for (int i = 0; i < 20'000; ++i)
        content += std::to_string(i * 7919 % 10007) + ",";
    AssetFixture fixture;
    fixture.add("/big.txt", content);
    auto got = fixture.table().get("/big.txt");
    ASSERT_TRUE(got);
    // The size is checked first and the content compared with EXPECT_TRUE, so a failure reports
    // lengths instead of printing the large texts.
    EXPECT_EQ(got->size(), content.size());
    EXPECT_TRUE(text_of(*got) == content);
}

TEST(AssetTable, AStreamThatDoesNotDecompressIsAMiss) {
    std::vector<std::uint8_t> good = brotli_compress("<!doctype html><title>t</title>");
    // truncated drops the last byte; corrupt flips bits at the start and in the middle of an
    // otherwise valid stream.
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<std::uint8_t> corrupt = good;
    corrupt[0] ^= 0xFF;
    corrupt[corrupt.size() / 2] ^= 0xA5;

    AssetFixture fixture;
    // An empty stream and plain text are no brotli streams either; all four bad keys must be
    // misses, not empty contents.
    fixture.add_stream("/good", good)
        .add_stream("/truncated", truncated)
        .add_stream("/corrupt", corrupt)
        .add_stream("/empty", {})
        .add_stream("/text", bytes_of("plain text is no brotli stream"));
    AssetTable table = fixture.table();
    EXPECT_TRUE(table.get("/good"));
    for (const char* key : {"/truncated", "/corrupt", "/empty", "/text"})
        EXPECT_FALSE(table.get(key)) << key;
}

TEST(AssetTable, DecodesAnEmptyFile) {
    // Unlike the empty stream above, a compressed empty content is a valid stream and must decode
    // to zero bytes.
    auto decoded = decompress_brotli(brotli_compress(""));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->empty());
}

TEST(AssetTable, RefusesKeysOutsideTheFrontendDirectory) {
    std::vector<std::uint8_t> stream = brotli_compress("x");
    // A key without a leading /, the empty key included, makes the constructor throw
    // invalid_argument.
    EXPECT_THROW(AssetTable({{"index.html", stream}}), std::invalid_argument);
    EXPECT_THROW(AssetTable({{"", stream}}), std::invalid_argument);
}
