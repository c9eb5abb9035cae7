#pragma once

#include "bridge/transport/request.h"

#include <string>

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
};

} // namespace veyra
