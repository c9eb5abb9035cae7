/*
 * Turns a text into a normalized absolute URL. GLib parses it with encoded and scheme-normalizing
 * flags, the host is lowered, and an empty path under a host becomes "/"; GLib then builds the URL
 * again and writes it out. Results, failures included, are kept in a per-thread RecentResults, so
 * a text seen again is not parsed again. An internal start address is first joined to the local
 * origin.
 */
#include "shell/core/start_address.h"

#include "shell/core/glib_ptr.h"
#include "shell/core/recent_results.h"

namespace veyra {
namespace {

Result<std::string> parse_and_write_url(std::string_view text) {
    // GLib takes a C string, so an embedded NUL would cut the text short without notice; such a
    // text is refused instead.
    if (text.find('\0') != std::string_view::npos)
        return Error{"invalid URL: contains a NUL character"};
    std::string input(text);
    GErrorSlot error;
    GUriPtr uri(g_uri_parse(
        input.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE),
        error.out()));
    if (!uri)
        return Error{error ? error.message() : "invalid URL"};
    const char* host = g_uri_get_host(uri.get());
    const char* path = g_uri_get_path(uri.get());
    // Without a host, a path starting with "//" could not be written back.
    if (!host && path && path[0] == '/' && path[1] == '/')
        return Error{"invalid URL: a path starting with \"//\" needs a host"};
    GCharPtr lower_host(host ? g_ascii_strdown(host, -1) : nullptr);
    GUriPtr normal(g_uri_build(g_uri_get_flags(uri.get()), g_uri_get_scheme(uri.get()),
                               g_uri_get_userinfo(uri.get()), lower_host.get(),
                               g_uri_get_port(uri.get()), (host && (!path || !*path)) ? "/" : path,
                               g_uri_get_query(uri.get()), g_uri_get_fragment(uri.get())));
    GCharPtr written(normal ? g_uri_to_string(normal.get()) : nullptr);
    if (!written)
        return Error{"invalid URL"};
    return std::string(written.get());
}

} // namespace

Result<std::string> normalize_absolute_url(std::string_view text) {
    // Every request carries its page's origin: the same few texts again and again.
    thread_local RecentResults<Result<std::string>> recent;
    return recent.get(text, [text] { return parse_and_write_url(text); });
}

Result<std::string> resolve_start_address(const StartAddress& address) {
    if (address.kind == StartAddress::Kind::external)
        return normalize_absolute_url(address.value);
    std::string path = address.value;
    // A path without a leading slash gets one, so "index.html" becomes local_origin followed by
    // "/index.html", and an empty path becomes the root.
    if (path.empty() || path.front() != '/')
        path.insert(path.begin(), '/');
    return normalize_absolute_url(std::string(local_origin) + path);
}

} // namespace veyra
