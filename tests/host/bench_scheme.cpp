#include "tests/host/bench_scheme.h"

#include "shell/gtk/application.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/uri_schemes.h"

#include <cstdint>
#include <gio/gio.h>
#include <memory>
#include <string_view>
#include <vector>

namespace quendal_test {
namespace {

using namespace veyra;

// Pages of any origin may read the answers and send the benchmark's headers,
// which are those of a bridge request, so both carriers go through the same
// cross-origin checks of the engine.
void finish(WebKitURISchemeRequest* request, SchemeAnswer answer) {
    answer.headers.emplace_back("Access-Control-Allow-Origin", "*");
    answer.headers.emplace_back("Access-Control-Allow-Headers", "*");
    finish_uri_scheme_request(request, answer);
}

SchemeAnswer echo_answer(std::vector<std::uint8_t> body) {
    return SchemeAnswer{200, {{"Content-Type", "application/octet-stream"}}, std::move(body)};
}

void on_body_spliced(GObject* source, GAsyncResult* result, gpointer data) noexcept {
    std::unique_ptr<GObjectPtr<WebKitURISchemeRequest>> request(
        static_cast<GObjectPtr<WebKitURISchemeRequest>*>(data));
    GErrorSlot error;
    g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, error.out());
    if (error) {
        finish(request->get(), SchemeAnswer{500, {{"Content-Type", "text/plain"}}, {}});
        return;
    }
    auto* memory = G_MEMORY_OUTPUT_STREAM(source);
    const auto* start = static_cast<const std::uint8_t*>(g_memory_output_stream_get_data(memory));
    finish(request->get(),
           echo_answer({start, start + g_memory_output_stream_get_data_size(memory)}));
}

// The body is spliced into memory without blocking the main thread, exactly
// as the request transport reads it, and then sent back unchanged.
void echo_request(WebView&, WebKitURISchemeRequest* request) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!method || std::string_view(method) != "POST") {
        finish(request, echo_answer({}));
        return;
    }
    auto stream = adopt_gobject(webkit_uri_scheme_request_get_http_body(request));
    if (!stream) {
        finish(request, echo_answer({}));
        return;
    }
    auto memory = adopt_gobject(g_memory_output_stream_new_resizable());
    auto flags = static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                                       G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET);
    g_output_stream_splice_async(memory.get(), stream.get(), flags, G_PRIORITY_DEFAULT, nullptr,
                                 on_body_spliced,
                                 new GObjectPtr<WebKitURISchemeRequest>(retain_gobject(request)));
}

} // namespace

void add_bench_scheme(Application& application) {
    application.add_uri_scheme(bench_scheme_name, echo_request);
}

} // namespace quendal_test
