#pragma once

#include "shell/core/result.h"

namespace veyra {
class Application;
}

namespace quendal {

// The start-up hook: builds the main window on the web application.
veyra::Status create_main_window(veyra::Application& application);

// Builds and runs the program; never returns.
[[noreturn]] void run();

} // namespace quendal
