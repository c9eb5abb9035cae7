#pragma once

#include "access/families/window_operations.h"

#include <memory>

namespace veyra {

class Application;
class Window;

// Every role of one window of the running application, as the "window"
// family acts on it (main thread only).
WindowRoles window_on_screen(Application& application, std::shared_ptr<Window> window);

} // namespace veyra
