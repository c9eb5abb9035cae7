#pragma once

#include "access/families/window_operations.h"

#include <memory>

namespace veyra {

class Application;

// The windows of the application as the window family sees them, on GTK.
std::shared_ptr<WindowShell> make_window_shell(Application& application);

} // namespace veyra
