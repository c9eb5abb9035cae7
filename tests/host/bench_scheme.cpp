#include "tests/host/bench_scheme.h"

#include "shell/gtk/application.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/uri_schemes.h"

#include <cstdint>
#include <cstdlib>
#include <gio/gio.h>
#include <libsoup/soup.h>
#include <string>
#include <string_view>
#include <vector>

namespace quendal_test {
namespace {

using namespace veyra;

constexpr gsize read_block_size = 64 * 1024;

// Answers with the bytes as they are. Pages of any origin may read the
// answers and send the benchmark's headers, which are those of a bridge
// request, so both carriers go through the same cross-origin checks of the
// engine.
void finish(WebKitURISchemeRequest* request, const char* content_type, GBytesPtr body) {
    auto stream = adopt_gobject(g_memory_input_stream_new_from_bytes(body.get()));
    auto response = adopt_gobject(webkit_uri_scheme_response_new(
        stream.get(), static_cast<gint64>(g_bytes_get_size(body.get()))));
    webkit_uri_scheme_response_set_content_type(response.get(), content_type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "*");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_with_json(WebKitURISchemeRequest* request, std::string json) {
    auto* text = new std::string(std::move(json));
    finish(request, "application/json",
           GBytesPtr(g_bytes_new_with_free_func(
               text->data(), text->size(),
               [](gpointer data) { delete static_cast<std::string*>(data); }, text)));
}

void finish_with_bytes(WebKitURISchemeRequest* request, std::vector<std::uint8_t> bytes) {
    auto* body = new std::vector<std::uint8_t>(std::move(bytes));
    finish(request, "application/octet-stream",
           GBytesPtr(g_bytes_new_with_free_func(
               body->data(), body->size(),
               [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body)));
}

// Reads the whole body synchronously in 64 KiB blocks, handing each block to
// `take`; false when the stream failed.
template <typename Take> bool read_body(WebKitURISchemeRequest* request, Take take) {
    auto stream = adopt_gobject(webkit_uri_scheme_request_get_http_body(request));
    if (!stream)
        return true;
    static std::uint8_t buffer[read_block_size];
    for (;;) {
        gssize count = g_input_stream_read(stream.get(), buffer, sizeof buffer, nullptr, nullptr);
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        take(buffer, static_cast<std::size_t>(count));
    }
}

std::size_t query_size(WebKitURISchemeRequest* request) {
    std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    auto query = uri.find("?size=");
    return query == std::string_view::npos ? 0 : std::strtoull(uri.data() + query + 6, nullptr, 10);
}

// The floors of the benchmark, by path:
// - "/size": reads the body and answers its length as JSON at once;
// - "/echo": reads the body and answers with it;
// - "/bytes?size=N": answers with N bytes of counting values.
void serve_floor(WebView&, WebKitURISchemeRequest* request) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!method || std::string_view(method) != "POST") {
        finish_with_bytes(request, {});
        return;
    }
    std::string_view path = webkit_uri_scheme_request_get_path(request);
    if (path == "/echo") {
        std::vector<std::uint8_t> body;
        if (!read_body(request, [&](const std::uint8_t* data, std::size_t count) {
                body.insert(body.end(), data, data + count);
            }))
            return finish_with_json(request, "\"read failed\"");
        return finish_with_bytes(request, std::move(body));
    }
    if (path == "/bytes") {
        std::vector<std::uint8_t> bytes(query_size(request));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i & 0xFF);
        read_body(request, [](const std::uint8_t*, std::size_t) {});
        return finish_with_bytes(request, std::move(bytes));
    }
    std::size_t size = 0;
    if (!read_body(request, [&](const std::uint8_t*, std::size_t count) { size += count; }))
        return finish_with_json(request, "\"read failed\"");
    finish_with_json(request, std::to_string(size));
}

} // namespace

void add_bench_scheme(Application& application) {
    application.add_uri_scheme(bench_scheme_name, serve_floor);
}

} // namespace quendal_test
