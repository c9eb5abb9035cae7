#include "bridge/gtk/request_transport.h"

#include "bridge/gtk/channel_host.h"
#include "bridge/transport/callback_script.h"
#include "bridge/transport/page_message.h"
#include "bridge/transport/request_authorization.h"
#include "bridge/transport/scheme_request.h"
#include "shell/core/start_address.h"
#include "shell/gtk/application.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/uri_schemes.h"
#include "shell/gtk/web_view.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

namespace veyra {
namespace {

constexpr const char* transport_scheme = "ipc";

HeaderList request_headers(WebKitURISchemeRequest* request) {
    HeaderList headers;
    SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
    if (!soup_headers)
        return headers;
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value))
        headers.emplace_back(name, value);
    return headers;
}

// Finishes a scheme request with an answer, adding the headers every answer
// of the transport carries last.
void finish(WebKitURISchemeRequest* request, SchemeAnswer answer) {
    add_cors_headers(answer);
    finish_uri_scheme_request(request, answer);
}

// The protocol responder: turns the outcome into an answer of the scheme and
// completes the request on the main thread.
Responder protocol_responder(Application& application, GObjectPtr<WebKitURISchemeRequest> request) {
    return Responder([&application, request = std::move(request)](Outcome outcome) mutable {
        application.main_loop().invoke([request = std::move(request),
                                        answer = answer_for_outcome(std::move(outcome))]() mutable {
            finish(request.get(), std::move(answer));
        });
    });
}

struct BodyRead {
    Application* application;
    std::shared_ptr<RequestAuthorization> authorizer;
    GObjectPtr<WebKitURISchemeRequest> request;
    std::string webview_label;
    std::string uri;
    HeaderList headers;
};

// Hands a parsed request on to authorization, or answers its parse failure.
void hand_on(BodyRead read, std::variant<Request, std::string> parsed) {
    WebKitURISchemeRequest* request = read.request.get();
    if (auto* failure = std::get_if<std::string>(&parsed)) {
        finish(request, plain_text_failure(500, *failure));
        return;
    }
    read.authorizer->authorize(read.webview_label, std::move(std::get<Request>(parsed)),
                               protocol_responder(*read.application, std::move(read.request)));
}

// A request whose JSON body is parsed on a worker thread.
struct ParseJob {
    BodyRead read;
    Bytes body;
    std::variant<Request, std::string> parsed;
};

void parse_in_worker(GTask* task, gpointer, gpointer data, GCancellable*) noexcept {
    auto* job = static_cast<ParseJob*>(data);
    try {
        job->parsed =
            parse_scheme_request(job->read.uri, std::move(job->read.headers), std::move(job->body));
    } catch (const std::exception& failure) {
        job->parsed = std::string(failure.what());
    }
    g_task_return_boolean(task, TRUE);
}

// Back on the main thread, where the parse was asked for.
void on_parsed(GObject*, GAsyncResult* result, gpointer) noexcept {
    auto* job = static_cast<ParseJob*>(g_task_get_task_data(G_TASK(result)));
    hand_on(std::move(job->read), std::move(job->parsed));
}

// Parses the request with its whole body and hands it on. A large JSON body
// is parsed on a worker thread, so the main loop keeps drawing meanwhile.
void dispatch_with_body(BodyRead read, Bytes body) {
    WebKitURISchemeRequest* request = read.request.get();
    if (!read.application->webviews().find(read.webview_label)) {
        finish(request, plain_text_failure(500, "failed to acquire webview reference"));
        return;
    }
    if (!parse_is_costly(read.headers, body.size())) {
        auto parsed = parse_scheme_request(read.uri, std::move(read.headers), std::move(body));
        hand_on(std::move(read), std::move(parsed));
        return;
    }
    auto task = adopt_gobject(g_task_new(nullptr, nullptr, on_parsed, nullptr));
    g_task_set_task_data(task.get(), new ParseJob{std::move(read), std::move(body), std::string()},
                         [](gpointer data) { delete static_cast<ParseJob*>(data); });
    g_task_run_in_thread(task.get(), parse_in_worker);
}

void on_body_spliced(GObject* source, GAsyncResult* result, gpointer data) noexcept {
    std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
    GErrorSlot error;
    g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, error.out());
    if (error) {
        finish(read->request.get(),
               plain_text_failure(500, error.matches(G_IO_ERROR, G_IO_ERROR_NO_SPACE)
                                           ? request_too_large_failure()
                                           : std::string("failed to read the request body: ") +
                                                 error.message()));
        return;
    }
    auto* memory = G_MEMORY_OUTPUT_STREAM(source);
    const auto* data_start =
        static_cast<const std::uint8_t*>(g_memory_output_stream_get_data(memory));
    Bytes body(data_start, data_start + g_memory_output_stream_get_data_size(memory));
    dispatch_with_body(std::move(*read), std::move(body));
}

// Grows the buffer of a body being read, up to the request limit: beyond it
// the stream's write fails with G_IO_ERROR_NO_SPACE and reading stops. (The
// stream grows in powers of two, and the limit is one.)
gpointer grow_within_request_limit(gpointer data, gsize size) {
    if (size > max_request_bytes)
        return nullptr;
    return g_realloc(data, size);
}

// Reads the request body without blocking the main thread, then dispatches.
void read_body_then_dispatch(BodyRead read) {
    auto stream = adopt_gobject(webkit_uri_scheme_request_get_http_body(read.request.get()));
    if (!stream) {
        dispatch_with_body(std::move(read), {});
        return;
    }
    auto memory =
        adopt_gobject(g_memory_output_stream_new(nullptr, 0, grow_within_request_limit, g_free));
    auto flags = static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                                       G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET);
    g_output_stream_splice_async(memory.get(), stream.get(), flags, G_PRIORITY_DEFAULT, nullptr,
                                 on_body_spliced, new BodyRead(std::move(read)));
}

UriSchemeHandler transport_scheme_handler(Application& application,
                                          std::shared_ptr<RequestAuthorization> authorizer) {
    return [&application, authorizer](WebView& webview, WebKitURISchemeRequest* request) {
        const char* method = webkit_uri_scheme_request_get_http_method(request);
        if (auto answer = answer_for_method(method ? method : "")) {
            finish(request, std::move(*answer));
            return;
        }
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        read_body_then_dispatch(BodyRead{&application, authorizer, retain_gobject(request),
                                         webview.label(), uri ? uri : "",
                                         request_headers(request)});
    };
}

// The script responder: answers by evaluating script in the page, or through
// the answer channel bound to the success callback.
Responder script_responder(Application& application, WebView& webview, const Request& request,
                           bool blocked) {
    bool channel_allowed = request.cmd != channel_fetch_command && !blocked;
    auto host = make_channel_host(application, webview);
    return Responder([host, callback = request.callback, error = request.error,
                      channel_allowed](Outcome outcome) {
        auto answer = script_answer(std::move(outcome), callback, error, channel_allowed);
        if (answer.script)
            host->evaluate(std::move(*answer.script));
        else if (answer.channel_body)
            PageChannel(host, callback, PageChannel::Kind::answer)
                .send(std::move(*answer.channel_body));
    });
}

void handle_page_message(Application& application, RequestAuthorization& authorizer,
                         WebView& webview, std::string text) {
    auto parsed = parse_page_message(text);
    if (auto* failure = std::get_if<std::string>(&parsed)) {
        webview.evaluate_script(console_error_script(*failure));
        return;
    }
    auto& message = std::get<PageMessage>(parsed);
    bool blocked = message.custom_protocol_blocked;
    const char* page_uri = webkit_web_view_get_uri(webview.view());
    auto page_url = normalize_absolute_url(page_uri ? page_uri : "");
    Request request =
        request_from_message(std::move(message), page_url ? *page_url : std::string());
    Responder responder = script_responder(application, webview, request, blocked);
    authorizer.authorize(webview.label(), std::move(request), std::move(responder));
}

} // namespace

void install_request_transport(Application& application,
                               std::shared_ptr<RequestAuthorization> authorizer) {
    application.add_uri_scheme(transport_scheme, transport_scheme_handler(application, authorizer));
    application.set_page_message_handler(
        [&application, authorizer](WebView& webview, std::string text) {
            handle_page_message(application, *authorizer, webview, std::move(text));
        });
}

} // namespace veyra
