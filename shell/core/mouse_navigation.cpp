/*
 * Builds the script that dispatches a synthetic mousedown or mouseup for buttons 8 and 9 in the
 * page by filling a template split once. It also holds the helpers for the held-buttons sum and
 * for turning web-view positions into page positions.
 */
#include "shell/core/mouse_navigation.h"

#include "shell/core/script_template.h"
#include "shell/core/shell_scripts.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace veyra {
namespace {

// The script is made for every press and release of the two buttons, so
// its template is split once (and never destroyed).
const ScriptTemplate& script_template = *new ScriptTemplate(
    shell_scripts::mouse_navigation(),
    {"x", "y", "type", "button", "buttons", "detail", "ctrl", "meta", "shift", "alt", "release"});

// Non-finite values would not dump as a number literal, so they become 0.
std::string number_literal(double value) {
    if (!std::isfinite(value))
        return "0";
    return nlohmann::json(value).dump();
}

std::string bool_literal(bool value) {
    return value ? "true" : "false";
}

} // namespace

// Example: the primary button held and bit 2 recorded give 1 + 16 = 17.
unsigned page_buttons(bool primary, bool secondary, bool middle, unsigned held_back_forward_bits) {
    unsigned sum = 0;
    if (primary)
        sum += 1;
    if (secondary)
        sum += 2;
    if (middle)
        sum += 4;
    if (held_back_forward_bits & 1u)
        sum += 8;
    if (held_back_forward_bits & 2u)
        sum += 16;
    return sum;
}

double page_coordinate(double widget_coordinate, double zoom_level, bool zoom_text_only) {
    // The negated test also catches NaN. Example: a web-view x of 300 at zoom 1.5 gives 200.
    double zoom = (zoom_text_only || !(zoom_level > 0)) ? 1.0 : zoom_level;
    return widget_coordinate / zoom;
}

std::string mouse_navigation_script(const MouseNavigationEvent& event) {
    bool release = event.phase == MouseNavigationEvent::Phase::release;
    // The values follow the order of the template's names. Toolkit button 8 becomes page button 3
    // and any other becomes 4, and a click count of 0 is sent as 1.
    return script_template.fill(
        {number_literal(event.x), number_literal(event.y),
         release ? "\"mouseup\"" : "\"mousedown\"", event.toolkit_button == 8 ? "3" : "4",
         std::to_string(event.buttons),
         std::to_string(event.click_count == 0 ? 1 : event.click_count), bool_literal(event.ctrl),
         bool_literal(event.meta), bool_literal(event.shift), bool_literal(event.alt),
         bool_literal(release)});
}

} // namespace veyra
