#pragma once

#include "shell/core/result.h"
#include "shell/core/window_definition.h"

#include <gtk/gtk.h>
#include <memory>

namespace veyra {

class Application;
class Window;
class WebView;

// Builds a window with its web view (main thread only). Fails with the label
// texts, the data-directory error, or "failed to create window" /
// "failed to create webview: ...".
Result<std::shared_ptr<Window>> build_window(Application& application, WindowDefinition definition);

// Builds a further web view inside an existing window, at its placement above
// the window's first web view (main thread only). Fails with the label texts,
// the data-directory error or "failed to create webview: ...".
Result<std::shared_ptr<WebView>> build_webview(Application& application, Window& window,
                                               WindowDefinition definition,
                                               const WebViewPlacement& placement);

// Puts a web view widget at its placement inside the window's overlay.
void apply_webview_placement(GtkWidget* view, const WebViewPlacement& placement);

// A window listed in the settings, as a definition.
WindowDefinition definition_from_config(const WindowConfig& config);

} // namespace veyra
