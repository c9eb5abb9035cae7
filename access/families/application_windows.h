#pragma once

#include "shell/core/command.h"
#include "shell/core/result.h"
#include "shell/core/window_definition.h"

#include <string>
#include <string_view>

namespace veyra {

// What the window and web-view families both ask of the application's
// windows. Every call comes on the main thread.
class ApplicationWindows {
public:
    virtual ~ApplicationWindows() = default;

    // The label of the window that holds the web view of the label. A label
    // that names no web view is taken as a window's own: a page without a web
    // view of its own sends with its window's label.
    virtual std::string window_of(const std::string& webview_label) = 0;
    // Builds a window with its web view; fails with the texts of building.
    virtual Status create_window(WindowDefinition definition) = 0;
};

// The answer to a command whose window does not exist.
inline constexpr std::string_view window_not_found = "window not found";

// The command `name`, which builds a window with its web view from its
// `options`.
Command create_window_command(std::string_view name, ApplicationWindows& windows);

} // namespace veyra
