#pragma once

#include "shell/core/lifecycle.h"
#include "shell/core/result.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace veyra {

// A window event as the pages receive it.
struct BuiltinEvent {
    // Window events go to the window's listeners; file drags to every
    // listener of the label when the window's web views all carry it.
    enum class Delivery { window, drag };
    std::string_view name;
    nlohmann::json payload;
    Delivery delivery = Delivery::window;
};

// The event's name and payload (sizes and positions in physical pixels, as
// the shell reports them). Fails with "path contains invalid UTF-8
// characters" for a dragged path that cannot be written.
Result<BuiltinEvent> builtin_event(const WindowEvent& event);

} // namespace veyra
