#pragma once

#include "shell/core/result.h"
#include "shell/core/window_definition.h"

#include <memory>

namespace veyra {

class Application;
class Window;

// Builds a window with its web view (main thread only). Fails with the label
// texts, the data-directory error, or "failed to create window" /
// "failed to create webview: ...".
Result<std::shared_ptr<Window>> build_window(Application& application, WindowDefinition definition);

// A window listed in the settings, as a definition.
WindowDefinition definition_from_config(const WindowConfig& config);

} // namespace veyra
