#include "bridge/gtk/request_transport.h"

#include "bridge/gtk/channel_host.h"
#include "bridge/transport/callback_script.h"
#include "bridge/transport/page_message.h"
#include "bridge/transport/request_authorization.h"
#include "bridge/transport/scheme_request.h"
#include "shell/core/allocator_tuning.h"
#include "shell/core/scheme_names.h"
#include "shell/core/start_address.h"
#include "shell/gtk/application.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/stream_reading.h"
#include "shell/gtk/uri_schemes.h"
#include "shell/gtk/web_view.h"

#include <functional>
#include <gio/gio.h>
#include <libsoup/soup.h>

namespace veyra {
namespace {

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
    DocumentId document; // the sending document, as the request arrived
    std::string uri;
    HeaderList headers;
};

// A request whose document has ended by now goes no further: the engine has
// given up on it, and nothing it asked for may reach the next document.
bool sender_gone(const BodyRead& read) {
    if (read.application->webview_showing(read.webview_label, read.document))
        return false;
    finish(read.request.get(), plain_text_failure(500, "failed to acquire webview reference"));
    return true;
}

// Hands a parsed request on to authorization, or answers its parse failure.
void hand_on(BodyRead read, Result<Request> parsed) {
    WebKitURISchemeRequest* request = read.request.get();
    if (!parsed) {
        finish(request, plain_text_failure(500, parsed.error().message));
        return;
    }
    if (sender_gone(read))
        return;
    parsed->document = read.document;
    read.authorizer->authorize(read.webview_label, std::move(*parsed),
                               protocol_responder(*read.application, std::move(read.request)));
}

// Work done on a worker thread, then its continuation on the main thread.
struct OffMainWork {
    std::function<void()> work;
    std::function<void()> then;
};

void run_off_main(GTask* task, gpointer, gpointer data, GCancellable*) noexcept {
    static_cast<OffMainWork*>(data)->work();
    g_task_return_boolean(task, TRUE);
}

void continue_on_main(GObject*, GAsyncResult* result, gpointer) noexcept {
    static_cast<OffMainWork*>(g_task_get_task_data(G_TASK(result)))->then();
}

// Runs `work` (which must not throw) on a worker thread of GLib's pool and
// then `then` on the main thread, where this is called.
void off_main_thread(std::function<void()> work, std::function<void()> then) {
    auto task = adopt_gobject(g_task_new(nullptr, nullptr, continue_on_main, nullptr));
    g_task_set_task_data(task.get(), new OffMainWork{std::move(work), std::move(then)},
                         [](gpointer data) { delete static_cast<OffMainWork*>(data); });
    g_task_run_in_thread(task.get(), run_off_main);
}

// A parse result, or the text of what went wrong while parsing.
template <typename Parsed, typename Parse> Result<Parsed> parse_guarded(Parse&& parse) noexcept {
    try {
        return parse();
    } catch (const std::exception& failure) {
        return Error{failure.what()};
    }
}

// A JSON body's document is built only for a request that reaches a
// command; a refused one is only checked.
DocumentNeeded document_needed(const BodyRead& read) {
    return [authorizer = read.authorizer, label = read.webview_label](const Request& request) {
        return authorizer->reaches_command(label, request);
    };
}

// Parses the request with its whole body and hands it on. A large JSON body
// is parsed on a worker thread, so the main loop keeps drawing meanwhile.
void dispatch_with_body(BodyRead read, ByteBuffer body) {
    if (sender_gone(read))
        return;
    if (!parse_is_costly(read.headers, body.size())) {
        auto parsed = parse_scheme_request(read.uri, std::move(read.headers), std::move(body),
                                           document_needed(read));
        hand_on(std::move(read), std::move(parsed));
        return;
    }
    struct Job {
        BodyRead read;
        ByteBuffer body;
        Result<Request> parsed;
    };
    auto job = std::make_shared<Job>(Job{std::move(read), std::move(body), Error{}});
    off_main_thread(
        [job] {
            job->parsed = parse_guarded<Request>([&] {
                return parse_scheme_request(job->read.uri, std::move(job->read.headers),
                                            std::move(job->body), document_needed(job->read));
            });
        },
        [job] { hand_on(std::move(job->read), std::move(job->parsed)); });
}

// Reads the request body, then dispatches. The engine hands over a body it
// already holds, which is read at once in large blocks; only a stream that
// has to wait for its data is read later on the main loop. Reading stops as
// soon as the body is larger than a request may be.
void read_body_then_dispatch(BodyRead read) {
    auto stream = adopt_gobject(webkit_uri_scheme_request_get_http_body(read.request.get()));
    if (!stream) {
        dispatch_with_body(std::move(read), {});
        return;
    }
    read_whole_stream(
        std::move(stream), max_request_bytes,
        [read = std::move(read)](StreamContents contents) mutable {
            if (auto* body = std::get_if<ByteBuffer>(&contents)) {
                if (body->size() >= large_body_bytes)
                    return_freed_memory_when_idle();
                dispatch_with_body(std::move(read), std::move(*body));
            } else if (auto* failure = std::get_if<std::string>(&contents)) {
                finish(read.request.get(),
                       plain_text_failure(500, "failed to read the request body: " + *failure));
            } else {
                return_freed_memory_when_idle(); // what was read of it is freed by now
                finish(read.request.get(), plain_text_failure(500, request_too_large_failure()));
            }
        });
}

UriSchemeHandler transport_scheme_handler(Application& application,
                                          std::shared_ptr<RequestAuthorization> authorizer) {
    return [&application, authorizer](WebView& webview, WebKitURISchemeRequest* request) {
        const char* method = webkit_uri_scheme_request_get_http_method(request);
        if (auto answer = answer_for_method(method ? method : "")) {
            finish(request, std::move(*answer));
            return;
        }
        HeaderList headers = request_headers(request);
        // A wrong key is dropped before the body is read: a page without
        // the key costs the program nothing for whatever it sends.
        if (auto key = presented_invoke_key(headers);
            key && !authorizer->accepts_invoke_key(*key)) {
            finish(request, unanswered_request());
            return;
        }
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        // Whatever the headers alone decide is answered before the body is
        // read: their failures, and the refusal of a byte body, which no
        // command reads then.
        auto head = parse_scheme_head(uri ? uri : "", headers);
        if (!head) {
            finish(request, plain_text_failure(500, head.error().message));
            return;
        }
        if (!head->json_body && !authorizer->reaches_command(webview.label(), head->request)) {
            head->request.headers = std::move(headers);
            head->request.document = webview.document();
            authorizer->authorize(webview.label(), std::move(head->request),
                                  protocol_responder(application, retain_gobject(request)));
            return;
        }
        read_body_then_dispatch(BodyRead{&application, authorizer, retain_gobject(request),
                                         webview.label(), webview.document(), uri ? uri : "",
                                         std::move(headers)});
    };
}

// The script responder: answers by evaluating script in the calling
// document, or through the answer channel bound to the success callback; an
// answer that comes after the document ended is dropped.
Responder script_responder(Application& application, WebView& webview, const Request& request,
                           bool blocked) {
    bool channel_allowed = request.cmd != channel_fetch_command && !blocked;
    auto host = make_channel_host(application, webview, request.document);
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

// The address of the page a web view shows, as requests carry it.
std::string page_address(const char* uri) {
    auto url = normalize_absolute_url(uri ? uri : "");
    return url ? *url : std::string();
}

// Continues with a posted message read, on the main thread.
void handle_parsed_message(Application& application, RequestAuthorization& authorizer,
                           WebView& webview, DocumentId document, Result<PostedRequest> parsed) {
    if (!parsed) {
        webview.evaluate_script(console_error_script(parsed.error().message));
        return;
    }
    parsed->request.document = document;
    Responder responder =
        script_responder(application, webview, parsed->request, parsed->custom_protocol_blocked);
    authorizer.authorize(webview.label(), std::move(parsed->request), std::move(responder));
}

// Reads a posted text as far as its fate needs: a message with a wrong key
// is dropped (and reported) before anything is built from it, and only a
// message that reaches a command gets the document of its payload.
std::optional<Result<PostedRequest>> read_posted_text(RequestAuthorization& authorizer,
                                                      const std::string& label,
                                                      std::string_view text,
                                                      std::string page_url) noexcept {
    try {
        return read_page_message(
            text, std::move(page_url),
            [&authorizer](std::string_view key) { return authorizer.accepts_invoke_key(key); },
            [&authorizer, &label](const Request& request) {
                return authorizer.reaches_command(label, request);
            });
    } catch (const std::exception& failure) {
        return Error{failure.what()};
    }
}

// A posted message is read as the page that posted it: the web view's page
// address and document are taken when it arrives. A long text is parsed on a
// worker thread and goes on only while that document is still shown.
void handle_page_message(Application& application, std::shared_ptr<RequestAuthorization> authorizer,
                         WebView& webview, PostedText text) {
    if (text.is_too_long()) {
        webview.evaluate_script(console_error_script(request_too_large_failure()));
        return;
    }
    const char* page_uri = webkit_web_view_get_uri(webview.view());
    std::string page_url = page_address(page_uri);
    DocumentId document = webview.document();
    if (text.size() >= large_body_bytes)
        return_freed_memory_when_idle();
    if (text.size() <= json_parse_in_place_bytes) {
        if (auto parsed = read_posted_text(*authorizer, webview.label(), text.view(), page_url))
            handle_parsed_message(application, *authorizer, webview, document, std::move(*parsed));
        return;
    }
    struct Job {
        PostedText text;
        std::optional<Result<PostedRequest>> parsed;
    };
    auto job = std::make_shared<Job>(Job{std::move(text), std::nullopt});
    off_main_thread(
        [job, authorizer, label = webview.label(), page_url = std::move(page_url)] {
            job->parsed = read_posted_text(*authorizer, label, job->text.view(), page_url);
            job->text = PostedText::taken(nullptr, 0);
        },
        [job, &application, authorizer, label = webview.label(), document] {
            // What the work freed is given back a while after it ended.
            return_freed_memory_when_idle();
            auto sender = application.webview_showing(label, document);
            if (!job->parsed || !sender)
                return;
            handle_parsed_message(application, *authorizer, *sender, document,
                                  std::move(*job->parsed));
        });
}

} // namespace

void install_request_transport(Application& application,
                               std::shared_ptr<RequestAuthorization> authorizer) {
    application.add_uri_scheme(std::string(transport_scheme_name), transport_scheme_handler(application, authorizer));
    application.set_page_message_handler(
        max_request_bytes, [&application, authorizer](WebView& webview, PostedText text) {
            handle_page_message(application, authorizer, webview, std::move(text));
        });
}

} // namespace veyra
