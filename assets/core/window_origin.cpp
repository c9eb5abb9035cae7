#include "assets/core/window_origin.h"

#include "shell/core/glib_ptr.h"

#include <array>
#include <glib.h>
#include <memory>

namespace veyra {
namespace {

// The schemes whose hosts are domains (compared without letter case) and
// whose default port is left out when an address is written.
struct SpecialScheme {
    std::string_view name;
    int default_port;
};
constexpr std::array<SpecialScheme, 6> special_schemes{{
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
    {"ftp", 21},
    {"file", -1},
}};

const SpecialScheme* find_special(std::string_view scheme) {
    for (const auto& special : special_schemes)
        if (special.name == scheme)
            return &special;
    return nullptr;
}

const WindowOrigin null_origin{"null"};

} // namespace

WindowOrigin window_origin(std::string_view start_address) {
    std::string input(start_address);
    GUriPtr uri(g_uri_parse(input.c_str(), G_URI_FLAGS_ENCODED, nullptr));
    if (!uri)
        return null_origin;
    // GLib gives the scheme in lower case.
    std::string scheme = g_uri_get_scheme(uri.get());
    const char* host = g_uri_get_host(uri.get());
    if (scheme == "data" || !host || !*host)
        return null_origin;

    const SpecialScheme* special = find_special(scheme);
    std::string host_text = host;
    if (special) {
        GCharPtr lower(g_ascii_strdown(host, -1));
        host_text = lower.get();
    }
    // GLib hands out IPv6 literals without their brackets.
    if (host_text.find(':') != std::string::npos)
        host_text = "[" + host_text + "]";

    std::string text = scheme + "://" + host_text;
    int port = g_uri_get_port(uri.get());
    if (port >= 0 && !(special && special->default_port == port))
        text += ":" + std::to_string(port);
    return WindowOrigin{std::move(text)};
}

} // namespace veyra
