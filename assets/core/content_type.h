#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace veyra {

// A leading-bytes signature of a non-text format. The body matches when, from
// `offset` on, every byte ANDed with the mask equals the pattern byte ANDed
// with the mask; an empty mask compares every byte exactly.
struct ContentSignature {
    std::string_view bytes;
    std::string_view mask;
    std::string_view mime_type;
    std::size_t offset = 0;
};

// The signatures in the order they are tried: a more specific signature comes
// before a more general one that shares its leading bytes.
std::span<const ContentSignature> content_signatures();

// The content type the leading bytes show: HTML (by the fixed list of opening
// tags), XML, a shell script, or one of the signatures; nothing when the
// bytes say nothing.
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> body);

// The "Content-Type" of a local answer: sniffed from the body unless the
// request path ends in ".svg" or the sniff finds nothing more than plain
// text, else taken from the request path's extension ("text/html" for one
// that is unknown or missing).
std::string_view choose_content_type(std::string_view request_path,
                                     std::span<const std::uint8_t> body);

} // namespace veyra
