#pragma once

#include "shell/core/context.h"

#include <optional>
#include <string>
#include <webkit2/webkit2.h>

namespace veyra {

// Keeps a web view showing something useful when its page cannot be shown:
// after its page process ended, the current address is loaded again (or,
// in a crash loop, a small error page stands in for it); when the start
// address fails for lack of network, a calm offline page stands in for it
// and the start address is tried again once the network is back. Both pages
// are the engine's alternate content for the failed address. The recovery
// lives as long as the view.
void attach_page_recovery(WebKitWebView* view, std::string label,
                          std::optional<std::string> start_url, std::string app_name,
                          const RgbaImage& icon);

} // namespace veyra
