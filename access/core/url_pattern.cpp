/*
 * Compiles URL patterns and matches page addresses against them. compile splits the source at
 * "://", "#", the search "?" found by find_search_start, the first "/" and a port ":". It
 * lowercases scheme and host and turns each component into tokens with parse_component; components
 * the source omits keep the default texts of the array in compile. matches splits the address with
 * GLib's URI parser through split_url and requires each component's tokens, run by
 * match_component, to accept that component's text.
 */
#include "access/core/url_pattern.h"

#include "shell/core/glib_ptr.h"
#include "shell/core/recent_results.h"

namespace veyra {
namespace {

using Token = UrlPattern::Token;
using Component = UrlPattern::Component;

// The character that ends a named group's segment in each component.
char segment_delimiter(int part) {
    if (part == UrlPattern::hostname)
        return '.';
    if (part == UrlPattern::pathname)
        return '/';
    // Other components have no delimiter, so a named group there may span any non-empty run.
    return '\0';
}

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
}

// Parses one component's pattern text into tokens.
std::optional<Component> parse_component(std::string_view text, int part) {
    Component tokens;
    auto append_literal = [&tokens](char c) {
        if (tokens.empty() || tokens.back().kind != Token::Kind::literal)
            tokens.push_back({Token::Kind::literal, "", false, false});
        tokens.back().text += c;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            if (i + 1 >= text.size())
                return std::nullopt;
            append_literal(text[++i]);
            continue;
        }
        // Parentheses and braces make the pattern invalid unless escaped.
        if (c == '(' || c == ')' || c == '{' || c == '}')
            return std::nullopt;
        Token group;
        if (c == '*') {
            group.kind = Token::Kind::wildcard;
        } else if (c == ':') {
            std::size_t end = i + 1;
            while (end < text.size() && is_name_char(text[end]))
                ++end;
            // ":" must be followed by at least one name character; the name is skipped, not
            // stored.
            if (end == i + 1)
                return std::nullopt;
            group.kind = Token::Kind::segment;
            i = end - 1;
        } else {
            append_literal(c);
            continue;
        }
        if (i + 1 < text.size() &&
            (text[i + 1] == '?' || text[i + 1] == '*' || text[i + 1] == '+')) {
            // "?" sets optional only, "+" sets repeated only, and "*" sets both.
            char modifier = text[++i];
            group.optional = modifier != '+';
            group.repeated = modifier != '?';
        }
        // In the path, a group right after "/" takes the "/" as its prefix, so
        // an optional group makes it optional too.
        if (part == UrlPattern::pathname && !tokens.empty() &&
            tokens.back().kind == Token::Kind::literal && !tokens.back().text.empty() &&
            tokens.back().text.back() == '/' && (group.optional || group.repeated)) {
            // For example, "/users/:id?" gives the literal "/users" and an optional segment with
            // prefix "/", so it matches both "/users" and "/users/42".
            tokens.back().text.pop_back();
            if (tokens.back().text.empty())
                tokens.pop_back();
            group.text = "/";
        }
        tokens.push_back(group);
    }
    return tokens;
}

// Linear-time matching over the set of reachable positions.
bool match_component(const Component& tokens, std::string_view input, int part) {
    const std::size_t n = input.size();
    // reachable[i] means the tokens so far can consume exactly the first i characters. Each token
    // builds next from it without backtracking, so the cost is bounded by tokens times input
    // length times literal length.
    std::vector<char> reachable(n + 1, 0), next(n + 1, 0);
    reachable[0] = 1;
    const char delimiter = segment_delimiter(part);
    for (const Token& token : tokens) {
        std::fill(next.begin(), next.end(), 0);
        if (token.kind == Token::Kind::literal) {
            for (std::size_t i = 0; i + token.text.size() <= n; ++i)
                if (reachable[i] && input.compare(i, token.text.size(), token.text) == 0)
                    next[i + token.text.size()] = 1;
        } else {
            // Positions after the prefix.
            std::vector<char> start(n + 1, 0);
            // A group's prefix must match before the group itself; with an empty prefix, start
            // equals reachable.
            for (std::size_t i = 0; i + token.text.size() <= n; ++i)
                if (reachable[i] && input.compare(i, token.text.size(), token.text) == 0)
                    start[i + token.text.size()] = 1;
            if (token.kind == Token::Kind::wildcard) {
                // A wildcard may consume zero or more characters, so every position at or after
                // any start becomes reachable.
                bool any = false;
                for (std::size_t i = 0; i <= n; ++i) {
                    any = any || start[i];
                    next[i] = any;
                }
            } else {
                // One segment: a non-empty run without the delimiter. A
                // repeated group ("+", "*") accepts any non-empty run.
                bool running = false;
                // running says whether a run begun at some start can include input[i]. For
                // example, hostname ":sub.example.com" against "a.b.example.com" reaches only
                // position 1, where ".example.com" fails, so the group covers one label.
                for (std::size_t i = 0; i < n; ++i) {
                    bool can_extend = start[i] || running;
                    running = can_extend &&
                              (token.repeated || delimiter == '\0' || input[i] != delimiter);
                    next[i + 1] = running;
                }
            }
            // Skipping an optional group also skips its prefix, because next takes the positions
            // that were reachable before the prefix.
            if (token.optional)
                for (std::size_t i = 0; i <= n; ++i)
                    next[i] = next[i] || reachable[i];
        }
        reachable.swap(next);
    }
    // The whole input must be consumed; a pattern that matches only a leading part fails.
    return reachable[n] != 0;
}

// The "?" that starts the search component: one right after "*" or a group
// name is a modifier, and an escaped one is literal.
std::size_t find_search_start(std::string_view text) {
    bool after_group = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            // The escaped character is skipped, so an escaped "?" never starts the search.
            ++i;
            after_group = false;
        } else if (c == '?' && !after_group) {
            return i;
        } else if (c == '*') {
            after_group = true;
        } else if (c == ':') {
            after_group = true;
        } else if (!(after_group && is_name_char(c))) {
            after_group = false;
        }
    }
    return std::string_view::npos;
}

// Only these schemes have a default port removed; any other scheme keeps whatever port the parser
// reports.
int default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return -1;
}

struct UriParts {
    std::array<std::string, UrlPattern::part_count> parts;
};

std::optional<UriParts> parse_url(std::string_view url) {
    std::string text(url);
    // Encoded parsing leaves percent-escapes in each part as written, so patterns compare against
    // the escaped text.
    GUriPtr owned(
        g_uri_parse(text.c_str(),
                    static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE |
                                           G_URI_FLAGS_HAS_PASSWORD),
                    nullptr));
    if (!owned)
        return std::nullopt;
    GUri* uri = owned.get();
    auto text_of = [](const char* value) { return value ? std::string(value) : std::string(); };
    UriParts parts;
    parts.parts[UrlPattern::protocol] = text_of(g_uri_get_scheme(uri));
    for (char& c : parts.parts[UrlPattern::protocol])
        c = static_cast<char>(g_ascii_tolower(c));
    parts.parts[UrlPattern::username] = text_of(g_uri_get_user(uri));
    parts.parts[UrlPattern::password] = text_of(g_uri_get_password(uri));
    // Hostnames are lowercased, as the hostname text is in compile, so letter case never blocks a
    // match.
    GCharPtr host(g_uri_get_host(uri) ? g_ascii_strdown(g_uri_get_host(uri), -1) : nullptr);
    parts.parts[UrlPattern::hostname] = text_of(host.get());
    // The parser fills in a scheme's default port; URL patterns see none.
    int port = g_uri_get_port(uri);
    if (port == default_port(parts.parts[UrlPattern::protocol]))
        port = -1;
    parts.parts[UrlPattern::port] = port > 0 ? std::to_string(port) : std::string();
    std::string path = text_of(g_uri_get_path(uri));
    if (path.empty() && g_uri_get_host(uri))
        path = "/";
    parts.parts[UrlPattern::pathname] = path;
    parts.parts[UrlPattern::search] = text_of(g_uri_get_query(uri));
    parts.parts[UrlPattern::hash] = text_of(g_uri_get_fragment(uri));
    return parts;
}

// The parts of a URL; every grant of a command is matched against the same
// page address.
const std::optional<UriParts>& split_url(std::string_view url) {
    // thread_local gives each thread its own RecentResults, and parse_url runs only when recent
    // has no result for the address.
    thread_local RecentResults<std::optional<UriParts>> recent;
    return recent.get(url, [url] { return parse_url(url); });
}

} // namespace

std::optional<UrlPattern> UrlPattern::compile(std::string_view source) {
    auto scheme_end = source.find("://");
    // A missing "://" or an empty scheme makes the source invalid.
    if (scheme_end == std::string_view::npos || scheme_end == 0)
        return std::nullopt;
    std::array<std::string, part_count> texts = {"", "*", "*", "", "", "/", "*", "*"};
    texts[protocol] = std::string(source.substr(0, scheme_end));
    std::string_view rest = source.substr(scheme_end + 3);
    // The fragment is split off at the first "#" before the search is looked for, so a "?" after
    // "#" belongs to the hash.
    auto hash_at = rest.find('#');
    if (hash_at != std::string_view::npos) {
        texts[hash] = std::string(rest.substr(hash_at + 1));
        rest = rest.substr(0, hash_at);
    }
    auto search_at = find_search_start(rest);
    if (search_at != std::string_view::npos) {
        texts[search] = std::string(rest.substr(search_at + 1));
        rest = rest.substr(0, search_at);
    }
    auto path_at = rest.find('/');
    std::string_view authority = rest.substr(0, path_at);
    if (path_at != std::string_view::npos)
        texts[pathname] = std::string(rest.substr(path_at));
    auto port_at = authority.rfind(':');
    // A ":" that starts a named group in the host is not a port separator.
    if (port_at != std::string_view::npos && port_at + 1 < authority.size() &&
        (authority[port_at + 1] == '*' ||
         (authority[port_at + 1] >= '0' && authority[port_at + 1] <= '9'))) {
        texts[port] = std::string(authority.substr(port_at + 1));
        authority = authority.substr(0, port_at);
    }
    texts[hostname] = std::string(authority);
    for (char& c : texts[hostname])
        c = static_cast<char>(g_ascii_tolower(c));
    for (char& c : texts[protocol])
        c = static_cast<char>(g_ascii_tolower(c));

    UrlPattern pattern;
    for (int part = 0; part < part_count; ++part) {
        auto tokens = parse_component(texts[part], part);
        if (!tokens)
            return std::nullopt;
        pattern.m_parts[part] = std::move(*tokens);
    }
    return pattern;
}

bool UrlPattern::matches(std::string_view url) const {
    const auto& parts = split_url(url);
    // An address GLib cannot parse matches no pattern.
    if (!parts)
        return false;
    for (int part = 0; part < part_count; ++part)
        if (!match_component(m_parts[part], parts->parts[part], part))
            return false;
    return true;
}

} // namespace veyra
