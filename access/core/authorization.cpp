/*
 * Decides whether a page request may reach a command, then dispatches it. authorize_request checks
 * the invocation key first. decide_access then classifies the page URL as local or remote and,
 * under the host's policy lock, collects the grants that match through resolve_access. A refused
 * request is rejected; any other goes to the application's own handler or to a named family,
 * chosen by split_command. URL parsing goes through a per-thread cache of recent results, and
 * reaches_command repeats the key and access checks without reporting or dispatching.
 */
#include "access/core/authorization.h"

#include "access/core/glob.h"
#include "bridge/core/invoke_key.h"
#include "bridge/transport/page_channel.h"
#include "shell/core/glib_ptr.h"
#include "shell/core/recent_results.h"
#include "shell/core/scheme_names.h"
#include "shell/core/start_address.h"

namespace veyra {
namespace {

// Commands written as "plugin:family|command" are family commands; every other text is an
// application command.
constexpr std::string_view plugin_prefix = "plugin:";
// Most bytes of a received key copied into a mismatch report before "..." ends it.
constexpr std::size_t reported_key_limit = 64;

// port stays -1 when the URL gives none, so two URLs without ports compare equal.
struct UrlParts {
    std::string scheme;
    std::string host;
    int port = -1;
    bool host_is_ip = false;
    bool hierarchical = false; // the scheme is followed by "/"
};

// Parses with GLib, keeping percent-escapes and normalizing the scheme; text GLib rejects gives
// nullopt. Scheme and host are lowercased so the comparisons in classify_origin ignore case.
std::optional<UrlParts> parse_url_parts(std::string_view url) {
    std::string text(url);
    GUriPtr owned(g_uri_parse(
        text.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE),
        nullptr));
    if (!owned)
        return std::nullopt;
    GUri* uri = owned.get();
    UrlParts parts;
    parts.scheme = g_uri_get_scheme(uri);
    for (char& c : parts.scheme)
        c = static_cast<char>(g_ascii_tolower(c));
    if (const char* host = g_uri_get_host(uri)) {
        parts.host = GCharPtr(g_ascii_strdown(host, -1)).get();
        parts.host_is_ip =
            g_hostname_is_ip_address(host) || (!parts.host.empty() && parts.host.front() == '[');
    }
    parts.port = g_uri_get_port(uri);
    auto after_scheme = text.find(':');
    parts.hierarchical = after_scheme != std::string::npos && after_scheme + 1 < text.size() &&
                         text[after_scheme + 1] == '/';
    return parts;
}

// The parts of a URL; a request's page and the frontend's address come back
// with every request.
const std::optional<UrlParts>& url_parts(std::string_view url) {
    // Being thread_local, each thread keeps its own cache and needs no lock.
    thread_local RecentResults<std::optional<UrlParts>> recent;
    return recent.get(url, [url] { return parse_url_parts(url); });
}

// Stops at the first matching pattern; an empty list matches nothing.
bool any_glob_matches(const std::vector<std::string>& patterns, std::string_view label) {
    for (const auto& pattern : patterns)
        if (glob_match(pattern, label))
            return true;
    return false;
}

// A local grant fits only local requests. A remote grant needs a remote request whose URL its
// compiled pattern accepts, and a remote grant with no compiled pattern never fits.
bool context_matches(const GrantContext& context, const RequestOrigin& origin) {
    if (context.kind == GrantContext::Kind::local)
        return origin.kind == RequestOrigin::Kind::local;
    return origin.kind == RequestOrigin::Kind::remote && context.url_pattern &&
           context.url_pattern->matches(origin.url);
}

// Control characters and bytes beyond ASCII are written as escapes, so that a
// page cannot write raw text into the error stream.
std::string escaped_for_report(std::string_view text) {
    // Every byte counts toward the limit. "a\nb" becomes "a\x0ab", and a backslash is escaped too,
    // so an escape sequence in the output always comes from this code.
    std::string escaped;
    std::size_t count = 0;
    for (unsigned char c : text) {
        // When the text is longer than the limit, "..." replaces everything past the 64th byte.
        if (count++ == reported_key_limit) {
            escaped += "...";
            break;
        }
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            escaped += static_cast<char>(c);
        } else {
            static constexpr char hex[] = "0123456789abcdef";
            escaped += "\\x";
            escaped += hex[c >> 4];
            escaped += hex[c & 0xF];
        }
    }
    return escaped;
}

} // namespace

// Checks in order: the local scheme with host "localhost" that is not an address; then a
// hierarchical base URL with the same scheme, host and port, where the base is the frontend URL or
// local_origin; then a scheme with a registered handler. Anything else, including an unparseable
// URL, is remote and keeps its URL.
RequestOrigin
classify_origin(std::string_view page_url, const FrontendLocation& frontend,
                const std::function<bool(std::string_view scheme)>& is_custom_scheme) {
    RequestOrigin remote{RequestOrigin::Kind::remote, std::string(page_url)};
    auto url = url_parts(page_url);
    if (!url)
        return remote;
    if (url->scheme == local_scheme && url->host == "localhost" && !url->host_is_ip)
        return {RequestOrigin::Kind::local, {}};
    std::string_view base_text = frontend.kind == FrontendLocation::Kind::url
                                     ? std::string_view(frontend.value)
                                     : local_origin;
    if (const auto& base = url_parts(base_text); base && base->hierarchical &&
                                                 base->scheme == url->scheme &&
                                                 base->host == url->host && base->port == url->port)
        return {RequestOrigin::Kind::local, {}};
    if (is_custom_scheme && is_custom_scheme(url->scheme))
        return {RequestOrigin::Kind::local, {}};
    return remote;
}

// "plugin:fs|read" gives family "fs" and command "read"; "plugin:fs|read|x" drops everything after
// the second '|'; "plugin:fs" gives an empty command; "greet" is not a family command and keeps
// its whole text as the command name.
CommandSplit split_command(std::string_view cmd) {
    if (cmd.size() < plugin_prefix.size() || cmd.substr(0, plugin_prefix.size()) != plugin_prefix)
        return {false, {}, cmd};
    std::string_view rest = cmd.substr(plugin_prefix.size());
    auto bar = rest.find('|');
    if (bar == std::string_view::npos)
        return {true, rest, {}};
    std::string_view command = rest.substr(bar + 1);
    return {true, rest.substr(0, bar), command.substr(0, command.find('|'))};
}

// A deny grant whose context fits wins over every allow grant, whatever the labels. An allow grant
// then needs a fitting context and a web view or window label that matches one of its patterns.
std::vector<CommandGrant> resolve_access(const AccessPolicy& policy, std::string_view cmd,
                                         const RequestOrigin& origin,
                                         std::string_view webview_label,
                                         const std::function<std::string()>& window_label) {
    if (auto denied = policy.denied.find(cmd); denied != policy.denied.end())
        for (const auto& grant : denied->second)
            if (context_matches(grant.context, origin))
                return {};
    std::vector<CommandGrant> granted;
    auto allowed = policy.allowed.find(cmd);
    if (allowed == policy.allowed.end())
        return granted;
    // The window label is fetched at most once, and only when some grant's web view patterns miss,
    // because window_label_of takes its own lock.
    std::optional<std::string> window;
    for (const auto& grant : allowed->second) {
        if (!context_matches(grant.context, origin))
            continue;
        bool labels_match = any_glob_matches(grant.webview_patterns, webview_label);
        if (!labels_match) {
            if (!window)
                window = window_label();
            labels_match = any_glob_matches(grant.window_patterns, *window);
        }
        if (labels_match)
            granted.push_back(grant);
    }
    return granted;
}

std::string not_allowed_text(std::string_view cmd) {
    return "Command " + std::string(cmd) + " not allowed by ACL";
}

std::string key_mismatch_line(std::string_view received_key) {
    // The application's own key is never written anywhere.
    return "__VEYRA_INVOKE_KEY__ expected <the application's invoke key> but received " +
           escaped_for_report(received_key);
}

std::string key_mismatch_summary_line(std::size_t held_back) {
    return "__VEYRA_INVOKE_KEY__ mismatches: " + std::to_string(held_back) +
           " more requests with a wrong key in the last " +
           std::to_string(key_mismatch_interval.count()) + " s";
}

// The key comparison goes through invoke_keys_equal. Each mismatch is passed to the host as a line
// with the received key escaped.
bool accepts_invoke_key(AuthorizationHost& host, std::string_view key) {
    if (invoke_keys_equal(key, host.invoke_key()))
        return true;
    host.report_key_mismatch(key_mismatch_line(key));
    return false;
}

// Origin classification runs outside the lock. The grants and app_catalog_present are read in one
// locked section, so both come from the same policy state. The check covers family commands, every
// command once an application catalog exists, and every remote page, with channel_fetch_command
// exempt; a local application command with no application catalog passes even with no grants.
AccessDecision decide_access(AuthorizationHost& host, const std::string& webview_label,
                             const Request& request) {
    RequestOrigin origin =
        classify_origin(request.url, host.frontend_location(),
                        [&host](std::string_view scheme) { return host.is_custom_scheme(scheme); });
    AccessDecision decision;
    bool app_catalog_present = false;
    {
        std::lock_guard guard(host.policy_lock());
        decision.grants = resolve_access(host.policy(), request.cmd, origin, webview_label,
                                         [&] { return host.window_label_of(webview_label); });
        app_catalog_present = host.policy().app_catalog_present;
    }
    bool check_applies = split_command(request.cmd).family_command || app_catalog_present ||
                         origin.kind == RequestOrigin::Kind::remote;
    decision.refused =
        check_applies && request.cmd != channel_fetch_command && decision.grants.empty();
    return decision;
}

bool reaches_command(AuthorizationHost& host, const std::string& webview_label,
                     const Request& request) {
    return invoke_keys_equal(request.invocation_key, host.invoke_key()) &&
           !decide_access(host, webview_label, request).refused;
}

// The key is checked first, so a wrong key gets no reply at all, not even a refusal.
void authorize_request(AuthorizationHost& host, const std::string& webview_label, Request request,
                       Responder responder) {
    if (!accepts_invoke_key(host, request.invocation_key))
        return; // the responder is released unanswered

    AccessDecision decision = decide_access(host, webview_label, request);
    // cmd is copied here because request is moved into the invocation below.
    const std::string cmd = request.cmd;
    if (decision.refused) {
        responder.reject(not_allowed_text(cmd));
        return;
    }

    CommandSplit split = split_command(cmd);
    Invocation invocation{
        webview_label, {}, std::move(request), std::move(responder)};
    // Application commands use the whole text as their name; family commands use only the part
    // after '|'.
    if (!split.family_command) {
        invocation.command_name = cmd;
        if (host.handle_app_command(invocation) == Handled::no)
            invocation.responder.reject("Command " + cmd + " not found");
        return;
    }
    invocation.command_name = std::string(split.command_name);
    // nullopt means no family has the name, so an unknown family and an unknown command get
    // different rejection texts.
    auto handled = host.dispatch_to_family(split.family_name, invocation);
    if (!handled)
        invocation.responder.reject("plugin " + std::string(split.family_name) + " not found");
    else if (*handled == Handled::no)
        invocation.responder.reject("Command " + invocation.command_name + " not found");
}

} // namespace veyra
