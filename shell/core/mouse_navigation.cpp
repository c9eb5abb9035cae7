#include "shell/core/mouse_navigation.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace veyra {
namespace {

// The whole script with named placeholders; values are JSON literals.
constexpr std::string_view script_template = R"JS((function () {
  const x = __X__;
  const y = __Y__;
  const target = document.elementFromPoint(x, y) || document.documentElement;
  const event = new MouseEvent(__TYPE__, {
    view: window,
    button: __BUTTON__,
    buttons: __BUTTONS__,
    clientX: x,
    clientY: y,
    screenX: window.screenX + x,
    screenY: window.screenY + y,
    detail: __DETAIL__,
    ctrlKey: __CTRL__,
    metaKey: __META__,
    shiftKey: __SHIFT__,
    altKey: __ALT__,
    bubbles: true,
    cancelable: true,
    composed: true,
  });
  for (const name of ['x', 'layerX', 'pageX']) Object.defineProperty(event, name, { value: x });
  for (const name of ['y', 'layerY', 'pageY']) Object.defineProperty(event, name, { value: y });
  event.cancelBubble = false;
  const proceed = target.dispatchEvent(event);
  if (__RELEASE__ && proceed) {
    if (__BUTTON__ === 3) history.back();
    else if (__BUTTON__ === 4) history.forward();
  }
})();)JS";

void replace_all(std::string& text, std::string_view name, const std::string& value) {
    for (auto at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size()))
        text.replace(at, name.size(), value);
}

std::string number_literal(double value) {
    if (!std::isfinite(value))
        return "0";
    return nlohmann::json(value).dump();
}

std::string bool_literal(bool value) {
    return value ? "true" : "false";
}

} // namespace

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
    double zoom = (zoom_text_only || !(zoom_level > 0)) ? 1.0 : zoom_level;
    return widget_coordinate / zoom;
}

std::string mouse_navigation_script(const MouseNavigationEvent& event) {
    bool release = event.phase == MouseNavigationEvent::Phase::release;
    std::string script(script_template);
    replace_all(script, "__X__", number_literal(event.x));
    replace_all(script, "__Y__", number_literal(event.y));
    replace_all(script, "__TYPE__", release ? "\"mouseup\"" : "\"mousedown\"");
    replace_all(script, "__BUTTONS__", std::to_string(event.buttons));
    replace_all(script, "__BUTTON__", event.toolkit_button == 8 ? "3" : "4");
    replace_all(script, "__DETAIL__",
                std::to_string(event.click_count == 0 ? 1 : event.click_count));
    replace_all(script, "__CTRL__", bool_literal(event.ctrl));
    replace_all(script, "__META__", bool_literal(event.meta));
    replace_all(script, "__SHIFT__", bool_literal(event.shift));
    replace_all(script, "__ALT__", bool_literal(event.alt));
    replace_all(script, "__RELEASE__", bool_literal(release));
    return script;
}

} // namespace veyra
