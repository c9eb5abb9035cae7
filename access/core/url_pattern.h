#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// A URL pattern in the WHATWG URL Pattern component syntax, as grants use it:
// "scheme://host[:port]/path[?search][#hash]" where each component may hold
// literal text, "*" (any run of characters), named groups ":name" (one
// segment: no "/" in the path, no "." in the host), and the modifiers "?"
// (optional), "*" and "+" after a group; an optional group right after "/"
// in the path makes the "/" optional too. "\" escapes the next character.
// Regular-expression groups "(...)" are not supported: such a pattern does
// not compile.
class UrlPattern {
public:
    static std::optional<UrlPattern> compile(std::string_view source);

    // Whether a URL (absolute, as text) is accepted.
    bool matches(std::string_view url) const;

    struct Token {
        enum class Kind { literal, segment, wildcard };
        Kind kind = Kind::literal;
        std::string text;      // literal text, or the optional prefix of a group
        bool optional = false; // the group (with its prefix) may be absent
        bool repeated = false; // "+" or "*": one or more segments
    };
    using Component = std::vector<Token>;
    enum Part { protocol, username, password, hostname, port, pathname, search, hash, part_count };

private:
    std::array<Component, part_count> m_parts;
};

} // namespace veyra
