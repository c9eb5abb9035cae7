#pragma once

#include "access/families/webview_operations.h"

#include <memory>

namespace veyra {

class Application;
class WebView;

// The operations of the "webview" family on one web view of the running
// application (main thread only).
std::shared_ptr<WebViewOperations> webview_on_screen(Application& application,
                                                     std::shared_ptr<WebView> webview);

} // namespace veyra
