#pragma once

#include "shell/core/result.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace veyra {

class Application;

// What docks on Linux show on the application's entry: a progress bar and a
// count badge. Members left empty are not sent, so the dock keeps them.
struct LauncherUpdate {
    std::optional<bool> progress_visible;
    std::optional<double> progress; // 0.0 to 1.0
    std::optional<bool> count_visible;
    std::optional<std::int64_t> count;
};

// Sends the update as the launcher-entry signal ("Update" of
// "com.canonical.Unity.LauncherEntry") on the session bus, naming the
// application by its desktop entry. Answers null, or the bus error.
Result<nlohmann::json> send_launcher_update(Application& application, const LauncherUpdate& update);

} // namespace veyra
