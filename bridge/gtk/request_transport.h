#pragma once

#include <memory>

namespace veyra {

class Application;
class RequestAuthorization;

// Installs the request transport on the application: the "ipc" scheme
// (attached to the web context of every web view) and the page-message
// handler "ipc". Every parsed request goes to the authorizer.
void install_request_transport(Application& application,
                               std::shared_ptr<RequestAuthorization> authorizer);

} // namespace veyra
