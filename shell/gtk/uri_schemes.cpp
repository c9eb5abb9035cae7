/*
 * Connects custom URI schemes to the web engine and serves the local scheme from the asset table.
 * The engine calls on_scheme_request for every request on a registered scheme, and it passes that
 * request to the scheme's handler together with the requesting WebView. The local handler copies
 * what a lookup needs into a LocalAssetJob and runs serve_local_asset in GLib's thread pool. Back
 * on the main thread, on_local_asset_served checks that the view still exists, and
 * finish_uri_scheme_request then turns the answer into the engine's response.
 */
#include "shell/gtk/uri_schemes.h"

#include "assets/core/local_asset.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/web_view.h"

#include <exception>
#include <gio/gio.h>
#include <libsoup/soup.h>
#include <memory>
#include <vector>

namespace veyra {
namespace {

// What the web context keeps for one registered scheme; freed with the
// context.
struct RegisteredScheme {
    std::string name;
    UriSchemeHandler handler;
};

// Every failure reaches the engine under the same generic network error code; only the message
// text differs.
void finish_with_error(WebKitURISchemeRequest* request, const char* message) {
    GErrorPtr error(
        g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, message));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

// The web view behind a request; none once it is gone.
WebView* requesting_webview(WebKitURISchemeRequest* request) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    return view ? WebView::from_view(view) : nullptr;
}

constexpr const char* webview_gone_message = "the web view that made this request is gone";

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) noexcept {
    auto* scheme = static_cast<RegisteredScheme*>(data);
    // A request whose view is gone is finished at once, so a handler is only ever given a live
    // WebView.
    WebView* webview = requesting_webview(request);
    if (!webview) {
        finish_with_error(request, webview_gone_message);
        return;
    }
    // A handler may finish the request later. Catching here keeps any exception from leaving this
    // noexcept callback, which would end the program.
    try {
        scheme->handler(*webview, request);
    } catch (const std::exception& error) {
        finish_with_error(request, error.what());
    } catch (...) {
        finish_with_error(request, "the scheme handler failed");
    }
}

void free_registered_scheme(gpointer data) noexcept {
    delete static_cast<RegisteredScheme*>(data);
}

// The local scheme's share of the context: copied once, then read by worker
// threads without a lock, since nothing changes it.
struct LocalScheme {
    std::shared_ptr<const AssetSource> assets; // never null
    HeaderList extra_headers;
};

// The files of a context without a table: every lookup misses.
struct NoAssets final : AssetSource {
    // Stands in for a missing table so that the worker can dereference `assets` without a null
    // check.
    std::optional<std::vector<std::uint8_t>> get(std::string_view) const override {
        return std::nullopt;
    }
};

// The worker's input: plain data only, so it may be freed on any thread.
struct LocalAssetJob {
    // Each job holds its own share of the scheme, so the table stays alive while a worker still
    // reads it.
    std::shared_ptr<const LocalScheme> scheme;
    std::string uri;
    WindowOrigin origin;
};

// What the main thread holds until the worker's answer arrives.
struct PendingRequest {
    // The retained reference keeps the request alive across the worker's run.
    GObjectPtr<WebKitURISchemeRequest> request;
};

void free_job(gpointer job) noexcept {
    delete static_cast<LocalAssetJob*>(job);
}
void free_answer(gpointer answer) noexcept {
    delete static_cast<LocalAnswer*>(answer);
}
void free_body(gpointer body) noexcept {
    delete static_cast<std::vector<std::uint8_t>*>(body);
}

// Runs in GLib's thread pool. "%s" keeps the exception's text from being read as a format string.
void serve_in_worker(GTask* task, gpointer, gpointer data, GCancellable*) noexcept {
    const auto* job = static_cast<const LocalAssetJob*>(data);
    try {
        auto answer = std::make_unique<LocalAnswer>(serve_local_asset(
            job->uri, job->origin, *job->scheme->assets, job->scheme->extra_headers));
        // The task owns the answer from here on, and free_answer frees it if nobody takes it.
        g_task_return_pointer(task, answer.release(), free_answer);
    } catch (const std::exception& error) {
        g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED, "%s", error.what());
    }
}

} // namespace

void finish_uri_scheme_request(WebKitURISchemeRequest* request, SchemeAnswer& answer) {
    // The body moves to the heap so that GBytes can own it without a copy; free_body frees it with
    // the last reference to the bytes.
    auto* body = new std::vector<std::uint8_t>(std::move(answer.body));
    const auto length = static_cast<gint64>(body->size());
    GBytesPtr bytes(g_bytes_new_with_free_func(body->data(), body->size(), free_body, body));
    auto stream = adopt_gobject(g_memory_input_stream_new_from_bytes(bytes.get()));

    auto response = adopt_gobject(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(
        response.get(), static_cast<guint>(answer.status),
        soup_status_get_phrase(static_cast<guint>(answer.status)));
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
        // Header names are compared without case, so "content-type: text/html" also sets the
        // response's content type.
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
            webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

namespace {

void on_local_asset_served(GObject*, GAsyncResult* result, gpointer data) noexcept {
    // Takes back the holder that the handler released, so the request reference is dropped on
    // every return path.
    std::unique_ptr<PendingRequest> pending(static_cast<PendingRequest*>(data));
    WebKitURISchemeRequest* request = pending->request.get();
    GErrorSlot error;
    // Ownership of the answer passes here; a null pointer means the task returned an error
    // instead.
    std::unique_ptr<LocalAnswer> answer(
        static_cast<LocalAnswer*>(g_task_propagate_pointer(G_TASK(result), error.out())));
    if (!answer) {
        finish_with_error(request, error.message());
        return;
    }
    // The page may have been closed while the worker was busy.
    if (!requesting_webview(request)) {
        finish_with_error(request, webview_gone_message);
        return;
    }
    try {
        finish_uri_scheme_request(request, *answer);
    } catch (const std::exception& failure) {
        finish_with_error(request, failure.what());
    }
}

} // namespace

bool register_uri_scheme(WebContextEntry& entry, const std::string& name,
                         UriSchemeHandler handler) {
    // A second registration of the same name on one context returns false and leaves the engine
    // untouched.
    if (!entry.registered_schemes.insert(name).second)
        return false;
    WebKitWebContext* context = entry.context.get();
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
    webkit_web_context_register_uri_scheme(context, name.c_str(), on_scheme_request,
                                           new RegisteredScheme{name, std::move(handler)},
                                           free_registered_scheme);
    return true;
}

UriSchemeHandler local_asset_handler(const Context& context) {
    // Built once per handler and shared by all of its jobs. NoAssets replaces a missing table,
    // which keeps `assets` non-null.
    auto scheme = std::make_shared<const LocalScheme>(
        LocalScheme{context.assets ? context.assets : std::make_shared<const NoAssets>(),
                    context.settings.security.extra_response_headers});
    return [scheme](WebView& webview, WebKitURISchemeRequest* request) {
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        // A request without a URI is looked up as the empty string.
        auto job = std::make_unique<LocalAssetJob>(
            LocalAssetJob{scheme, uri ? uri : "", webview.window_origin()});
        auto pending = std::make_unique<PendingRequest>(PendingRequest{retain_gobject(request)});
        // The task's callback runs on the main thread, whose main context is
        // the thread-default one here; the lookup itself runs in GLib's pool.
        auto task =
            adopt_gobject(g_task_new(nullptr, nullptr, on_local_asset_served, pending.release()));
        // free_job runs when the task is finalized, which may happen on either thread; the job
        // holds only plain data for this reason.
        g_task_set_task_data(task.get(), job.release(), free_job);
        g_task_run_in_thread(task.get(), serve_in_worker);
    };
}

} // namespace veyra
