#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace veyra {

// Whom an event is for, or whose events a listener wants.
struct EventTarget {
    enum class Kind { any, any_label, app, window, webview, webview_window };
    Kind kind = Kind::any;
    std::string label; // for every kind but `any` and `app`

    static EventTarget any() { return {Kind::any, {}}; }
    static EventTarget app() { return {Kind::app, {}}; }
    static EventTarget any_label(std::string label) { return {Kind::any_label, std::move(label)}; }
    static EventTarget window(std::string label) { return {Kind::window, std::move(label)}; }
    static EventTarget webview(std::string label) { return {Kind::webview, std::move(label)}; }
    static EventTarget webview_window(std::string label) {
        return {Kind::webview_window, std::move(label)};
    }

    bool has_label() const { return kind != Kind::any && kind != Kind::app; }
    friend bool operator==(const EventTarget&, const EventTarget&) = default;
};

// The JSON form: {"kind":"AnyLabel","label":"main"}; `label` only for the
// kinds that have one. Reading throws the JSON library's exceptions, so a
// malformed target is refused with the library's message.
void to_json(nlohmann::json& json, const EventTarget& target);
void from_json(const nlohmann::json& json, EventTarget& target);

// The target as the native side writes it: `kind` then `label`, no spaces.
std::string event_target_json(const EventTarget& target);

// Whether a listener registered for `listener` receives an event emitted to
// `emitted` (`any` is emitted to everyone and never asks this).
bool emit_target_matches(const EventTarget& emitted, const EventTarget& listener);

// Whether a listener receives an event of the window with the label: `Any`,
// `Window` or `WebviewWindow` of that label, but not `AnyLabel`.
bool window_event_matches(const std::string& window_label, const EventTarget& listener);

} // namespace veyra
