/*
 * Turns monitor values into the JSON the page reads: sizes and positions go through the header's
 * to_json overloads, and an absent name or monitor becomes JSON null.
 */
#include "access/core/physical_geometry.h"

namespace veyra {

void to_json(nlohmann::json& json, const MonitorValue& monitor) {
    json = {
        {"name", monitor.name ? nlohmann::json(*monitor.name) : nlohmann::json(nullptr)},
        {"size", monitor.size},
        {"position", monitor.position},
        {"workArea", {{"position", monitor.work_area_position}, {"size", monitor.work_area_size}}},
        {"scaleFactor", monitor.scale_factor}};
}

void to_json(nlohmann::json& json, const std::optional<MonitorValue>& monitor) {
    json = monitor ? nlohmann::json(*monitor) : nlohmann::json();
}

} // namespace veyra
