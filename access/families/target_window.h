#pragma once

#include <optional>
#include <string>

namespace veyra {

// The label of the window a command acts on: the window it names, else the
// window of the web view that sent it. `window_of_webview` is asked only
// when no window is named.
template <typename WindowOfWebview>
std::string target_window(const std::optional<std::string>& named, const std::string& sender,
                          WindowOfWebview&& window_of_webview) {
    return named ? *named : std::string(window_of_webview(sender));
}

} // namespace veyra
