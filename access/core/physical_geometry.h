#pragma once

#include "access/core/window_values.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace veyra {

// Sizes and positions that windows and web views answer with, in physical
// pixels.
struct PhysicalSize {
    int width = 0;
    int height = 0;
};
struct PhysicalPosition {
    int x = 0;
    int y = 0;
};

// A monitor as window commands describe it, in physical pixels.
struct MonitorValue {
    std::optional<std::string> name; // none when the system gives no readable one
    PhysicalSize size;
    PhysicalPosition position;
    PhysicalSize work_area_size;
    PhysicalPosition work_area_position;
    double scale_factor = 1;
};

// The JSON of each, as the page reads it (found by the JSON library, so a
// command answers these values as they are).
inline void to_json(nlohmann::json& json, const PhysicalSize& size) {
    json = size_json(size.width, size.height);
}
inline void to_json(nlohmann::json& json, const PhysicalPosition& position) {
    json = position_json(position.x, position.y);
}
void to_json(nlohmann::json& json, const MonitorValue& monitor);
// No monitor is null.
void to_json(nlohmann::json& json, const std::optional<MonitorValue>& monitor);
inline void to_json(nlohmann::json& json, Theme theme) {
    json = theme_name(theme);
}

} // namespace veyra
