/*
 * Picks the Content-Type of a local answer, first by sniffing the body's leading bytes and then by
 * the request path's extension. Sniffing runs in a fixed order. First come a fixed list of HTML
 * opening tags and an XML prolog, both checked after leading white space. Then come the binary
 * signatures, matched against the unstripped body, and last a "#!" prefix. The extension table is
 * used only when sniffing is skipped or gives no usable type. All tables are static constants, so
 * no call changes any state.
 */
#include "assets/core/content_type.h"

#include <array>

namespace veyra {
namespace {

using namespace std::string_view_literals;

// Builders for the signature table: exact compares every byte from offset 0, masked ANDs both
// sides with a mask first, and at compares exactly from a given offset.
constexpr ContentSignature exact(std::string_view bytes, std::string_view mime_type) {
    return {bytes, {}, mime_type, 0};
}
// The mask must be at least as long as the pattern, because matches reads it at every pattern
// index.
constexpr ContentSignature masked(std::string_view bytes, std::string_view mask,
                                  std::string_view mime_type) {
    return {bytes, mask, mime_type, 0};
}
constexpr ContentSignature at(std::size_t offset, std::string_view bytes,
                              std::string_view mime_type) {
    return {bytes, {}, mime_type, offset};
}

// Four bytes of chunk or box length that say nothing about the format.
constexpr std::string_view riff_mask = "\xFF\xFF\xFF\xFF\0\0\0\0\xFF\xFF\xFF\xFF"sv;

// Magic numbers of well-known formats. A letter that could continue a hex
// escape is written as an escape itself ("\x7F\x45LF" for 0x7F "ELF").
constexpr std::array signatures{
    // Images.
    exact("\0\0\x01\0"sv, "image/x-icon"),
    exact("\0\0\x02\0"sv, "image/x-icon"),
    exact("BM"sv, "image/bmp"),
    exact("GIF87a"sv, "image/gif"),
    exact("GIF89a"sv, "image/gif"),
    masked("RIFF\0\0\0\0WEBPVP"sv, "\xFF\xFF\xFF\xFF\0\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF"sv,
           "image/webp"),
    exact("\x89PNG\r\n\x1A\n"sv, "image/png"),
    exact("\xFF\xD8\xFF"sv, "image/jpeg"),
    exact("II*\0"sv, "image/tiff"),
    exact("MM\0*"sv, "image/tiff"),
    exact("8BPS"sv, "image/vnd.adobe.photoshop"),
    exact("\0\0\0\x0CjP  \r\n\x87\n"sv, "image/jp2"),
    exact("\xFF\x0A"sv, "image/jxl"),
    exact("\0\0\0\x0CJXL \r\n\x87\n"sv, "image/jxl"),
    exact("v/1\x01"sv, "image/x-exr"),
    exact("gimp xcf "sv, "image/x-xcf"),
    exact("AT&TFORM"sv, "image/vnd.djvu"),
    at(4, "ftypavif"sv, "image/avif"),
    at(4, "ftypheic"sv, "image/heic"),
    at(4, "ftypheix"sv, "image/heic"),
    at(4, "ftypmif1"sv, "image/heif"),

    // Audio and video.
    exact(".snd"sv, "audio/basic"),
    masked("FORM\0\0\0\0AIFF"sv, riff_mask, "audio/aiff"),
    masked("FORM\0\0\0\0AIFC"sv, riff_mask, "audio/aiff"),
    exact("ID3"sv, "audio/mpeg"),
    exact("\xFF\xFB"sv, "audio/mpeg"),
    exact("\xFF\xF3"sv, "audio/mpeg"),
    exact("\xFF\xF2"sv, "audio/mpeg"),
    exact("\xFF\xF1"sv, "audio/aac"),
    exact("\xFF\xF9"sv, "audio/aac"),
    exact("OggS\0"sv, "application/ogg"),
    exact("MThd\0\0\0\x06"sv, "audio/midi"),
    masked("RIFF\0\0\0\0AVI "sv, riff_mask, "video/avi"),
    masked("RIFF\0\0\0\0WAVE"sv, riff_mask, "audio/wave"),
    exact("fLaC"sv, "audio/flac"),
    exact("#!AMR\n"sv, "audio/amr"),
    at(4, "ftypM4A "sv, "audio/mp4"),
    exact("\x1A\x45\xDF\xA3"sv, "video/webm"),
    exact("FLV\x01"sv, "video/x-flv"),
    exact("\0\0\x01\xBA"sv, "video/mpeg"),
    exact("\0\0\x01\xB3"sv, "video/mpeg"),
    exact("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"sv, "video/x-ms-asf"),
    at(4, "ftypisom"sv, "video/mp4"),
    at(4, "ftypiso2"sv, "video/mp4"),
    at(4, "ftypmp41"sv, "video/mp4"),
    at(4, "ftypmp42"sv, "video/mp4"),
    at(4, "ftypavc1"sv, "video/mp4"),
    at(4, "ftypdash"sv, "video/mp4"),
    at(4, "ftypM4V "sv, "video/x-m4v"),
    at(4, "ftypqt  "sv, "video/quicktime"),
    at(4, "moov"sv, "video/quicktime"),
    at(4, "ftyp3gp"sv, "video/3gpp"),
    at(4, "ftyp3g2"sv, "video/3gpp2"),

    // Fonts.
    at(34, "LP"sv, "application/vnd.ms-fontobject"),
    exact("\0\x01\0\0"sv, "font/ttf"),
    exact("OTTO"sv, "font/otf"),
    exact("ttcf"sv, "font/collection"),
    exact("wOFF"sv, "font/woff"),
    exact("wOF2"sv, "font/woff2"),

    // Archives and packages. Zip-based documents name their type in the
    // uncompressed first member "mimetype", so they come before plain zip.
    exact("\x1F\x8B\x08"sv, "application/x-gzip"),
    at(30, "mimetypeapplication/epub+zip"sv, "application/epub+zip"),
    at(30, "mimetypeapplication/vnd.oasis.opendocument.text"sv,
       "application/vnd.oasis.opendocument.text"),
    at(30, "mimetypeapplication/vnd.oasis.opendocument.spreadsheet"sv,
       "application/vnd.oasis.opendocument.spreadsheet"),
    at(30, "mimetypeapplication/vnd.oasis.opendocument.presentation"sv,
       "application/vnd.oasis.opendocument.presentation"),
    exact("PK\x03\x04"sv, "application/zip"),
    exact("PK\x05\x06"sv, "application/zip"),
    exact("Rar!\x1A\x07\x00"sv, "application/vnd.rar"),
    exact("Rar!\x1A\x07\x01\x00"sv, "application/vnd.rar"),
    exact("7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"),
    exact("BZh"sv, "application/x-bzip2"),
    exact("\xFD\x37zXZ\0"sv, "application/x-xz"),
    exact("\x28\xB5\x2F\xFD"sv, "application/zstd"),
    exact("\x04\x22\x4D\x18"sv, "application/x-lz4"),
    exact("LZIP"sv, "application/x-lzip"),
    exact("\x1F\x9D"sv, "application/x-compress"),
    at(257, "ustar"sv, "application/x-tar"),
    exact("MSCF"sv, "application/vnd.ms-cab-compressed"),
    exact("!<arch>\ndebian-binary"sv, "application/vnd.debian.binary-package"),
    exact("!<arch>\n"sv, "application/x-archive"),
    exact("\xED\xAB\xEE\xDB"sv, "application/x-rpm"),

    // Executables and byte code. 0xCAFEBABE also opens universal Mach-O
    // binaries; it is read as Java class files, the more common of the two.
    exact("\x7F\x45LF"sv, "application/x-elf"),
    exact("MZ"sv, "application/vnd.microsoft.portable-executable"),
    exact("\xFE\xED\xFA\xCE"sv, "application/x-mach-binary"),
    exact("\xFE\xED\xFA\xCF"sv, "application/x-mach-binary"),
    exact("\xCE\xFA\xED\xFE"sv, "application/x-mach-binary"),
    exact("\xCF\xFA\xED\xFE"sv, "application/x-mach-binary"),
    exact("\0asm"sv, "application/wasm"),
    exact("\xCA\xFE\xBA\xBE"sv, "application/java-vm"),
    exact("dex\n"sv, "application/vnd.android.dex"),
    exact("FWS"sv, "application/x-shockwave-flash"),
    exact("CWS"sv, "application/x-shockwave-flash"),
    exact("ZWS"sv, "application/x-shockwave-flash"),

    // Documents and data files.
    exact("%PDF-"sv, "application/pdf"),
    exact("%!PS-Adobe-"sv, "application/postscript"),
    exact("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "application/x-ole-storage"),
    exact("{\\rtf"sv, "application/rtf"),
    exact("SQLite format 3\0"sv, "application/vnd.sqlite3"),
    at(128, "DICM"sv, "application/dicom"),
};

// The opening tags by which HTML is recognised, compared without letter case
// after leading white space, and each followed by a tag-terminating byte.
constexpr std::array<std::string_view, 17> html_openings{
    "<!DOCTYPE HTML", "<HTML", "<HEAD",  "<SCRIPT", "<IFRAME", "<H1",   "<DIV", "<FONT",
    "<TABLE",         "<A",    "<STYLE", "<TITLE",  "<B",      "<BODY", "<BR",  "<P",
    "<!--",
};

// The extension is stored without its dot and compared case-sensitively, so "style.CSS" finds no
// entry.
struct ExtensionType {
    std::string_view extension;
    std::string_view mime_type;
};

// Searched front to back; each extension appears once. A body that matches a signature never
// reaches this table: an "ico" file whose bytes match an icon signature gets image/x-icon from
// sniffing instead.
constexpr std::array<ExtensionType, 16> extension_types{{
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"bin", "application/octet-stream"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
}};

// Returned for a path with no dot or with an extension not in the table.
constexpr std::string_view fallback_type = "text/html";

// Only these five bytes (tab, line feed, form feed, carriage return, space) are skipped before the
// HTML and XML checks.
bool is_html_whitespace(std::uint8_t byte) {
    return byte == 0x09 || byte == 0x0A || byte == 0x0C || byte == 0x0D || byte == 0x20;
}

// Only space and '>' end a tag name here, so "<br/>" and "<p" followed by a newline are not taken
// as HTML openings.
bool is_tag_terminating(std::uint8_t byte) {
    return byte == 0x20 || byte == '>';
}

// Folds only a to z; bytes 0x80 and above pass through unchanged, so no non-ASCII byte can match a
// tag letter.
std::uint8_t ascii_upper(std::uint8_t byte) {
    return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
}

// Each opening needs at least one byte after it for the terminator check, hence the <= skip:
// exactly "<html" is not HTML, while "<html>" is. List order does not matter, since "<B" followed
// by 'O' fails and "<BODY" is tried later.
bool starts_with_html_opening(std::span<const std::uint8_t> text) {
    for (std::string_view opening : html_openings) {
        if (text.size() <= opening.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < opening.size() && same; ++i)
            same = ascii_upper(text[i]) == static_cast<std::uint8_t>(opening[i]);
        if (same && is_tag_terminating(text[opening.size()]))
            return true;
    }
    return false;
}

// An exact, case-sensitive prefix test; a body shorter than the prefix never matches.
bool starts_with(std::span<const std::uint8_t> body, std::string_view prefix) {
    if (body.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (body[i] != static_cast<std::uint8_t>(prefix[i]))
            return false;
    return true;
}

// Compares against the offset before subtracting, so the size_t difference cannot wrap. at(257,
// "ustar") needs at least 262 bytes, and a 100-byte body fails at the first test.
bool matches(const ContentSignature& signature, std::span<const std::uint8_t> body) {
    if (body.size() < signature.offset || body.size() - signature.offset < signature.bytes.size())
        return false;
    for (std::size_t i = 0; i < signature.bytes.size(); ++i) {
        auto pattern = static_cast<std::uint8_t>(signature.bytes[i]);
        std::uint8_t actual = body[signature.offset + i];
        // With a mask, only the bits set in it take part; a zero mask byte accepts any value at
        // that position.
        if (!signature.mask.empty()) {
            auto mask = static_cast<std::uint8_t>(signature.mask[i]);
            pattern &= mask;
            actual &= mask;
        }
        if (pattern != actual)
            return false;
    }
    return true;
}

std::string_view type_for_extension(std::string_view request_path) {
    // Takes the last dot anywhere in the path, so "v1.2/app" yields the extension "2/app", which
    // is not in the table and falls back.
    auto dot = request_path.rfind('.');
    if (dot == std::string_view::npos)
        return fallback_type;
    std::string_view extension = request_path.substr(dot + 1);
    for (const auto& entry : extension_types)
        if (entry.extension == extension)
            return entry.mime_type;
    return fallback_type;
}

} // namespace

// A view of the static array, valid for the whole run, in the order sniff_content_type tries it.
std::span<const ContentSignature> content_signatures() {
    return signatures;
}

std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> body) {
    // White space is skipped only for the text checks. The signatures below see the whole body, so
    // "  %PDF-" with two leading spaces matches none.
    std::size_t start = 0;
    while (start < body.size() && is_html_whitespace(body[start]))
        ++start;
    std::span<const std::uint8_t> text = body.subspan(start);
    // HTML is decided first: for "\n <div>x", start becomes 2, "<DIV" is followed by '>', and the
    // result is text/html.
    if (starts_with_html_opening(text))
        return "text/html";
    if (starts_with(text, "<?xml"))
        return "text/xml";
    // The first match in array order wins, so an entry placed earlier shadows a later one with the
    // same leading bytes.
    for (const auto& signature : signatures)
        if (matches(signature, body))
            return signature.mime_type;
    // After the signatures, so that formats which happen to begin with "#!"
    // (AMR audio) keep their own type.
    if (starts_with(body, "#!"))
        return "text/x-shellscript";
    return std::nullopt;
}

std::string_view choose_content_type(std::string_view request_path,
                                     std::span<const std::uint8_t> body) {
    // SVG skips sniffing: a "<?xml" prolog would give text/xml, while the extension table yields
    // image/svg+xml.
    if (!request_path.ends_with(".svg")) {
        auto sniffed = sniff_content_type(body);
        // A sniffed type overrides the extension, so "data.json" whose body begins "<!DOCTYPE
        // html>" is served as text/html.
        if (sniffed && *sniffed != "text/plain")
            return *sniffed;
    }
    return type_for_extension(request_path);
}

} // namespace veyra
