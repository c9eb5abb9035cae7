/*
 * Maps each target kind to its wire name, converts targets to and from JSON, and decides which
 * listeners an emitted target reaches. Both matching functions are used as `EventHub` filters.
 */
#include "bridge/events/event_target.h"

#include <array>
#include <string_view>
#include <utility>

namespace veyra {
namespace {

using Kind = EventTarget::Kind;

constexpr std::array<std::pair<Kind, std::string_view>, 6> kind_names = {{
    {Kind::any, "Any"},
    {Kind::any_label, "AnyLabel"},
    {Kind::app, "App"},
    {Kind::window, "Window"},
    {Kind::webview, "Webview"},
    {Kind::webview_window, "WebviewWindow"},
}};

std::string_view kind_name(Kind kind) {
    for (const auto& [known, name] : kind_names)
        if (known == kind)
            return name;
    return "Any";
}

// For example, "Foo" gives "unknown variant `Foo`, expected one of `Any`, `AnyLabel`, `App`,
// `Window`, `Webview`, `WebviewWindow`".
std::string unknown_kind_message(const std::string& name) {
    std::string message = "unknown variant `" + name + "`, expected one of ";
    for (std::size_t i = 0; i < kind_names.size(); ++i) {
        message += i ? ", `" : "`";
        message.append(kind_names[i].second).append("`");
    }
    return message;
}

} // namespace

void to_json(nlohmann::json& json, const EventTarget& target) {
    // The library keeps members sorted by name, and "kind" comes before
    // "label": the written order is the one the page expects.
    json = nlohmann::json{{"kind", kind_name(target.kind)}};
    if (target.has_label())
        json["label"] = target.label;
}

void from_json(const nlohmann::json& json, EventTarget& target) {
    auto name = json.at("kind").get<std::string>();
    for (const auto& [kind, known] : kind_names) {
        if (known != name)
            continue;
        target.kind = kind;
        // A label is read only for kinds that carry one; for `Any` and `App`, any label in the
        // JSON is ignored and the field is cleared.
        target.label = target.has_label() ? json.at("label").get<std::string>() : std::string();
        return;
    }
    throw nlohmann::json::other_error::create(501, unknown_kind_message(name), &json);
}

std::string event_target_json(const EventTarget& target) {
    return nlohmann::json(target).dump();
}

// Emitted `Window` "main": a listener for `AnyLabel` "main" or `Window` "main" matches, `Webview`
// "main" does not, and `App` does not, because its empty label differs. Emitted `App` reaches only
// `App` and `Any` listeners.
bool emit_target_matches(const EventTarget& emitted, const EventTarget& listener) {
    if (listener.kind == Kind::any)
        return true;
    if (emitted.kind == Kind::app)
        return listener.kind == Kind::app;
    if (emitted.kind == Kind::any || listener.label != emitted.label)
        return emitted.kind == Kind::any;
    // With equal labels: `AnyLabel` on either side accepts the other side's
    // window and web-view kinds; otherwise the kinds must agree.
    if (listener.kind == Kind::any_label)
        return true;
    // This is reached by an `App` listener only when the emitted label is empty too, and that case
    // is refused here.
    if (emitted.kind == Kind::any_label)
        return listener.kind != Kind::app;
    return listener.kind == emitted.kind;
}

bool window_event_matches(const std::string& window_label, const EventTarget& listener) {
    switch (listener.kind) {
    case Kind::any:
        return true;
    case Kind::window:
    case Kind::webview_window:
        return listener.label == window_label;
    default:
        return false;
    }
}

} // namespace veyra
