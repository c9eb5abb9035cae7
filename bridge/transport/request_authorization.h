#pragma once

#include "bridge/transport/request.h"

#include <string>
#include <string_view>

namespace veyra {

// Where the transport hands every parsed page request: the authorization
// entry of the running application. The access layer implements it, so the
// transport needs nothing from that layer.
class RequestAuthorization {
public:
    virtual ~RequestAuthorization() = default;

    // Decides on the request from the web view with the label and answers it
    // through the responder (at once or later, on any thread).
    virtual void authorize(const std::string& webview_label, Request request,
                           Responder responder) = 0;

    // Whether a presented invocation key is the application's; a wrong key is
    // reported. Lets a carrier drop a request before it reads or parses its
    // body. Callable on any thread.
    virtual bool accepts_invoke_key(std::string_view key) = 0;

    // Whether `authorize` would hand the request to a command; its body is
    // not read. Lets a carrier build the document of a JSON body only for a
    // request that needs one. Callable on any thread.
    virtual bool reaches_command(const std::string& webview_label, const Request& request) = 0;
};

} // namespace veyra
