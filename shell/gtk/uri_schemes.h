#pragma once

#include "shell/core/context.h"
#include "shell/core/scheme_answer.h"
#include "shell/gtk/web_context_store.h"

#include <functional>
#include <string>
#include <webkit2/webkit2.h>

namespace veyra {

class WebView;

// Handles one request on a custom URI scheme. Called on the main thread with
// the web view that made the request; the handler finishes the request, at
// once or later on the main thread. A handler that throws must not have
// finished the request: the request is then finished with the error's text.
using UriSchemeHandler = std::function<void(WebView& webview, WebKitURISchemeRequest* request)>;

// Registers `handler` for the scheme `name` with the web context of `entry`,
// once per context: when the context already serves the scheme, nothing is
// changed and false is returned (the first web view's handler keeps serving
// every web view of the context; each request names its own web view). The
// scheme is marked secure and CORS-enabled, so pages of any origin may use it.
bool register_uri_scheme(WebContextEntry& entry, const std::string& name, UriSchemeHandler handler);

// Finishes a request with an answer: status with its reason phrase, the
// headers in their order (a "Content-Type" header also sets the response's
// content type) and the body. Main thread only.
void finish_uri_scheme_request(WebKitURISchemeRequest* request, SchemeAnswer& answer);

// The handler of the local scheme: answers from the context's asset table,
// with the context's extra response headers and the requesting web view's
// window origin. The lookup and decompression run on a worker thread; the
// answer is handed to the web engine on the main thread.
UriSchemeHandler local_asset_handler(const Context& context);

} // namespace veyra
