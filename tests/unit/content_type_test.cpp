/*
 * Checks the content sniffer and the content-type chooser. sniff_content_type matches a body's
 * bytes against a list of signatures and returns a type or nothing. choose_content_type picks a
 * type for a path and body: image/svg+xml for an .svg path, otherwise the sniffed type, then the
 * extension, and text/html as the last resort. Each test feeds a table of bodies and expected
 * types through expect_sniffs, which prints both sides as text. One test walks
 * content_signatures() itself and builds the smallest matching body for each entry, so an entry
 * hidden by another one shows up as a wrong type.
 */
#include "assets/core/content_type.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace veyra;
using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {

// Views the text's bytes without copying; the span is only valid while the text's storage lives.
std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Turns nothing into a marker, so a missing type and an expected type compare and print as plain
// strings.
std::string show(std::optional<std::string_view> type) {
    return type ? std::string(*type) : "<nothing>";
}

struct SniffCase {
    std::string_view body;
    std::optional<std::string_view> expected;
};

// Each failure names the body's length and at most its first 40 bytes, as some bodies are long or
// binary.
void expect_sniffs(std::initializer_list<SniffCase> cases) {
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(show(sniff_content_type(bytes(body))), show(expected))
            << "body of " << body.size() << " bytes: " << std::string(body.substr(0, 40));
}

} // namespace

TEST(ContentType, RecognisesHtmlByItsOpeningTag) {
    // Tag names match without regard to case and must be followed by a space or ">". Only listed
    // tags count, so h1 does but h2 and span do not. The comment opener follows the same rule:
    // "<!--" followed by a space or ">" counts, but "<!---->" does not, since a dash follows. An
    // empty body gives nothing.
    expect_sniffs({
        {"<!DOCTYPE HTML>", "text/html"},
        {"<!doctype html>\n<html lang=\"de\">", "text/html"},
        {"<!DocType Html >", "text/html"},
        {"<html>", "text/html"},
        {"<HtMl lang=\"de\">", "text/html"},
        {"<head>", "text/html"},
        {"<script>", "text/html"},
        {"<iframe src>", "text/html"},
        {"<h1>", "text/html"},
        {"<div>", "text/html"},
        {"<font>", "text/html"},
        {"<table>", "text/html"},
        {"<a href=\"/\">", "text/html"},
        {"<style>", "text/html"},
        {"<title>", "text/html"},
        {"<b>", "text/html"},
        {"<body>", "text/html"},
        {"<br>", "text/html"},
        {"<p>", "text/html"},
        {"<!-- note -->", "text/html"},
        {"<!-->", "text/html"},
        // Leading white space: tab, line feed, form feed, carriage return, space.
        {"\t\n\x0C\r <html>", "text/html"},
        {"\n\n<p>", "text/html"},
        // Only a space or ">" ends the tag.
        {"<html", std::nullopt},
        {"<html\n>", std::nullopt},
        {"<html\t>", std::nullopt},
        {"<html/>", std::nullopt},
        {"<htmlx>", std::nullopt},
        {"<Bx", std::nullopt},
        {"<h2>", std::nullopt},
        {"<span>", std::nullopt},
        {"<!---->", std::nullopt},
        {"<!DOCTYPE HTM>", std::nullopt},
        // Vertical tab and other bytes are not skipped.
        {"\x0B<html>", std::nullopt},
        {"x<html>", std::nullopt},
        {"\xEF\xBB\xBF<html>", std::nullopt},
        {"", std::nullopt},
    });
}

TEST(ContentType, RecognisesXmlAndShellScripts) {
    // XML needs the lower-case "<?xml" in full and may follow leading white space. "#!" must be
    // the very first bytes, so even a single space before it gives nothing.
    expect_sniffs({
        {"<?xml version=\"1.0\"?>", "text/xml"},
        {"  \n<?xml", "text/xml"},
        {"<?XML version", std::nullopt},
        {"<?xm", std::nullopt},
        {"#!/bin/sh\necho", "text/x-shellscript"},
        {"#!/bin/bash\n", "text/x-shellscript"},
        {"#!/usr/bin/env python3\n", "text/x-shellscript"},
        {" #!/bin/sh", std::nullopt},
        {"#/bin/sh", std::nullopt},
        // A format whose signature begins with "#!" keeps its own type.
        {"#!AMR\n\x3C", "audio/amr"},
    });
}

TEST(ContentType, RecognisesFileHeadersOfCommonFormats) {
    // The tar body puts its marker after 257 zero bytes, so a signature may sit at an offset
    // rather than at the start.
    const std::string tar = std::string(257, '\0') + "ustar\0"
                                                     "00"s;
    // The epub and odt bodies begin like a zip body and differ only in the text further on. The
    // sniffer must therefore read past the zip match to pick the more specific type.
    const std::string epub =
        "PK\x03\x04\x0A\0\0\0\0\0"s + std::string(20, '\x01') + "mimetypeapplication/epub+zip";
    const std::string odt = "PK\x03\x04\x0A\0\0\0\0\0"s + std::string(20, '\x01') +
                            "mimetypeapplication/vnd.oasis.opendocument.textPK";
    // A marker after 34 filler bytes, another offset signature.
    const std::string eot = std::string(34, '\x02') + "LP\0\0"s;
    // The sv suffix keeps embedded zero bytes in the view, because a plain literal would be cut at
    // its first zero when turned into a string_view. Literals are split where a hex escape is
    // followed by a character that is itself a hex digit, so the escape does not swallow it.
    expect_sniffs({
        {"\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"sv, "image/png"},
        {"GIF89a\x20\0"sv, "image/gif"},
        {"GIF87a", "image/gif"},
        {"\xFF\xD8\xFF\xE0\0\x10JFIF\0"sv, "image/jpeg"},
        {"RIFF\x24\x10\0\0WEBPVP8 "sv, "image/webp"},
        {"BM\x36\x0C\0\0"sv, "image/bmp"},
        {"\0\0\x01\0\x01\0\x20\x20"sv, "image/x-icon"},
        {"II*\0\x08\0\0\0"sv, "image/tiff"},
        {"\0\0\0\x1C"
         "ftypavif\0\0\0\0"sv,
         "image/avif"},
        {"%PDF-1.7\n", "application/pdf"},
        {"%!PS-Adobe-3.0\n", "application/postscript"},
        {"{\\rtf1\\ansi", "application/rtf"},
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0"sv, "application/x-ole-storage"},
        {"SQLite format 3\0\x10\0"sv, "application/vnd.sqlite3"},
        {"PK\x03\x04\x14\0\0\0"sv, "application/zip"},
        {epub, "application/epub+zip"},
        {odt, "application/vnd.oasis.opendocument.text"},
        {"\x1F\x8B\x08\0\0\0\0\0"sv, "application/x-gzip"},
        {"BZh91AY&SY", "application/x-bzip2"},
        {"\xFD"
         "7zXZ\0\0\x04"sv,
         "application/x-xz"},
        {"7z\xBC\xAF\x27\x1C\0\x04"sv, "application/x-7z-compressed"},
        {"\x28\xB5\x2F\xFD\x04\0"sv, "application/zstd"},
        {"Rar!\x1A\x07\x01\0"sv, "application/vnd.rar"},
        {tar, "application/x-tar"},
        {"!<arch>\ndebian-binary   ", "application/vnd.debian.binary-package"},
        {"!<arch>\nfoo.o/", "application/x-archive"},
        {"\x7F"
         "ELF\x02\x01\x01\0"sv,
         "application/x-elf"},
        {"MZ\x90\0\x03\0"sv, "application/vnd.microsoft.portable-executable"},
        {"\xCF\xFA\xED\xFE\x07\0\0\x01"sv, "application/x-mach-binary"},
        {"\0asm\x01\0\0\0"sv, "application/wasm"},
        {"\xCA\xFE\xBA\xBE\0\0\0\x34"sv, "application/java-vm"},
        {"wOF2\0\x01\0\0"sv, "font/woff2"},
        {"wOFF\0\x01\0\0"sv, "font/woff"},
        {"\0\x01\0\0\0\x0B\0\x80"sv, "font/ttf"},
        {"OTTO\0\x0A"sv, "font/otf"},
        {eot, "application/vnd.ms-fontobject"},
        {"ID3\x04\0\0"sv, "audio/mpeg"},
        {"\xFF\xFB\x90\x44"sv, "audio/mpeg"},
        {"fLaC\0\0\0\x22"sv, "audio/flac"},
        {"OggS\0\x02\0\0"sv, "application/ogg"},
        {"RIFF\x24\x08\0\0WAVEfmt "sv, "audio/wave"},
        {"RIFF\x24\x08\0\0AVI LIST"sv, "video/avi"},
        {"FORM\0\0\x10\0AIFFCOMM"sv, "audio/aiff"},
        {"MThd\0\0\0\x06\0\x01"sv, "audio/midi"},
        {"\0\0\0\x20"
         "ftypisom\0\0\x02\0"sv,
         "video/mp4"},
        {"\0\0\0\x14"
         "ftypqt  "sv,
         "video/quicktime"},
        {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81"sv, "video/webm"},
        {"FLV\x01\x05"sv, "video/x-flv"},
        // Near misses.
        {"RIFF\x24\x10\0\0WEBPXX"sv, std::nullopt},
        {"GIF88a", std::nullopt},
        {"PK\x03\x05"sv, std::nullopt},
        {"\x89PNG\r\n\x1A"sv, std::nullopt},
        {"\0\0\0\x20"
         "ftypxxxx"sv,
         std::nullopt},
        {"plain text", std::nullopt},
    });
}

TEST(ContentType, EverySignatureIsWellFormedAndReachable) {
    // The table is read in the order the sniffer walks it, and the loop below builds one body per
    // entry.
    auto signatures = content_signatures();
    ASSERT_FALSE(signatures.empty());
    for (std::size_t i = 0; i < signatures.size(); ++i) {
        const ContentSignature& signature = signatures[i];
        SCOPED_TRACE("signature " + std::to_string(i) + " for " + std::string(signature.mime_type));
        EXPECT_FALSE(signature.bytes.empty());
        EXPECT_FALSE(signature.mime_type.empty());
        // A mask, when present, has one byte per signature byte; an empty mask means every byte
        // must match as written.
        EXPECT_TRUE(signature.mask.empty() || signature.mask.size() == signature.bytes.size());
        // The smallest body with this signature (zero where it does not
        // care) must be recognised as its own type: no earlier, more general
        // signature may hide it.
        std::string body(signature.offset, '\0');
        // Each byte is ANDed with its mask, giving the least body the mask still accepts. For
        // example, an unmasked entry with offset 4 and bytes "ab" gives four zero bytes followed
        // by "ab".
        for (std::size_t k = 0; k < signature.bytes.size(); ++k)
            body += signature.mask.empty()
                        ? signature.bytes[k]
                        : static_cast<char>(signature.bytes[k] & signature.mask[k]);
        EXPECT_EQ(show(sniff_content_type(bytes(body))), std::string(signature.mime_type));
    }
}

TEST(ContentType, ChoosesBySniffingThenByExtension) {
    const std::string_view page = "<!doctype html>\n<html></html>\n";
    const std::string_view png = "\x89PNG\r\n\x1A\n\0\0"sv;
    struct Case {
        std::string_view path;
        std::string_view body;
        std::string_view expected;
    };
    // A sniffed type beats a misleading extension (photo.txt with a PNG body, feed.json holding
    // XML), but an .svg path is image/svg+xml whatever it holds. With nothing sniffed, the text
    // after the last dot decides. Text/html is the answer for an extension the table lacks (even
    // .png or .gz in archive.tar.gz), for no dot, for a trailing dot and for a dot only in a
    // directory name.
    for (auto [path, body, expected] : {
             Case{"index.html", page, "text/html"},
             Case{"app/settings", page, "text/html"},
             Case{"style.css", page, "text/html"},
             Case{"logo.svg", page, "image/svg+xml"},
             Case{"logo.svg", png, "image/svg+xml"},
             Case{"photo.txt", png, "image/png"},
             Case{"tool.js", "#!/usr/bin/env node\n", "text/x-shellscript"},
             Case{"feed.json", "<?xml version=\"1.0\"?>", "text/xml"},
             // Nothing sniffed: the extension after the last ".".
             Case{"style.css", "body {}", "text/css"},
             Case{"a/theme.less", "@x: 1;", "text/css"},
             Case{"theme.sass", "x", "text/css"},
             Case{"theme.styl", "x", "text/css"},
             Case{"table.csv", "a,b", "text/csv"},
             Case{"page.html", "plain", "text/html"},
             Case{"favicon.ico", "x", "image/vnd.microsoft.icon"},
             Case{"app.js", "let x", "text/javascript"},
             Case{"mod.mjs", "export {}", "text/javascript"},
             Case{"data.json", "{}", "application/json"},
             Case{"data.jsonld", "{}", "application/ld+json"},
             Case{"clip.mp4", "x", "video/mp4"},
             Case{"blob.bin", "x", "application/octet-stream"},
             Case{"letter.rtf", "x", "application/rtf"},
             Case{"notes.txt", "x", "text/plain"},
             Case{"archive.tar.gz", "x", "text/html"},
             Case{"picture.png", "not a png", "text/html"},
             Case{"README", "x", "text/html"},
             Case{"v1.2/README", "x", "text/html"},
             Case{"trailing.", "x", "text/html"},
         })
        EXPECT_EQ(choose_content_type(path, bytes(body)), expected) << path;
}
